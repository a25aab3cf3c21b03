#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One live tool step of a developer request, as the activity panel shows it: "Reading src/App.jsx",
// running until OpenClaw writes the call's result.
struct DeveloperActivityEvent
{
    enum class State { running, succeeded, failed };

    QString id; // the tool call's id, unique within one list
    QString title;
    QString detail;
    QDateTime startedAt;
    State state = State::running;

    // "running", "succeeded", "failed"; any other text gives none.
    static QString rawValue(State state);
    static std::optional<State> stateFromRawValue(const QString &text);

    friend bool operator==(const DeveloperActivityEvent &, const DeveloperActivityEvent &) = default;
};

// Folds OpenClaw's transcript lines (one JSON message a line) into the list of steps. Keeps no
// state; a line it cannot use leaves the list as it was.
class DeveloperActivityParser
{
public:
    DeveloperActivityParser() = delete;

    static constexpr qsizetype maximumEvents = 12;

    struct Summary
    {
        QString title;
        QString detail;
        friend bool operator==(const Summary &, const Summary &) = default;
    };

    static QList<DeveloperActivityEvent> applying(const QString &jsonLine, const QList<DeveloperActivityEvent> &events,
                                                  const QString &projectPath);
    static Summary toolSummary(const QString &name, const QJsonObject &arguments, const QString &projectPath);
    static Summary commandSummary(const QString &command);
    // The message's "timestamp": milliseconds above 1e10, else seconds; or a strict internet date.
    static std::optional<QDateTime> messageDate(const QJsonObject &message);
    // A path inside the project relative to it, any other by its file name.
    static QString safeDisplayPath(const QString &path, const QString &projectPath);
};
