#pragma once

#include "commandcenter/CommandCenterLog.h"
#include "engine/SystemUsageSnapshot.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

// One row of the command centre's health check.
struct HealthCheckItem
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(QString stateText READ stateText)
    Q_PROPERTY(QString repairHint READ repairHintText)

public:
    enum class State { Ok, Warning, Failed };

    QUuid id = QUuid::createUuid();
    QString title;
    QString detail;
    State state = State::Ok;
    std::optional<QString> repairHint;

    // "OK", "Warning", "Failed"; only those exact texts make a state.
    static QString rawValue(State state);
    static std::optional<State> fromRawValue(const QString &raw);

    QString stateText() const { return rawValue(state); }
    QString repairHintText() const { return repairHint.value_or(QString()); }
};

// What the seven probes of one health check found, in their order. Gathered on a worker by
// probe(); judged by items(), which is pure.
struct HealthProbeResults
{
    int gatewayExitCode = 0;
    bool gatewayHealthy = false; // the status rules accept the output
    QString gatewaySummary;      // the engine's one-line summary of it
    std::optional<int> gatewayPort;
    QString openclawVersionOutput;
    std::optional<QString> configPath;
    bool configExists = false;
    bool tokenConfigured = false; // gateway.auth.token is a text with more than white space
    QString nodeVersionOutput;
    QString lmStudioOutput; // "yes" when the application is there
    SystemUsageSnapshot usage;
};

class InstallerEngine;

class HealthCheck
{
public:
    // The outcome of a whole run: the summary, and the one log line with its level's raw value.
    struct Outcome
    {
        QString summary;
        QString logLine;
        CommandCenterLogEntry::LogLevel level;
    };

    // Runs the seven probes one after another (blocking). `usage` takes the machine sample.
    static HealthProbeResults probe(const InstallerEngine &engine, const std::function<SystemUsageSnapshot()> &usage);
    static QList<HealthCheckItem> items(const HealthProbeResults &results);
    static Outcome outcome(const QList<HealthCheckItem> &items);

    // The state of the machine-resources row, by swap and the share of memory used.
    static HealthCheckItem::State resourceState(const SystemUsageSnapshot &usage);
    // gateway.auth.token of the file is a text with more than white space.
    static bool tokenConfigured(const QString &configPath);

    // Output of a command that has no time limit of its own, run bounded by a plain zsh behind the
    // login shell's prefix, so that a missing tool still prints the shell's "command not found".
    static QString boundedProbe(const InstallerEngine &engine, const QString &command);

    // A bound for the probes that have none of their own.
    static constexpr int probeLimitSeconds = 15;
};

Q_DECLARE_METATYPE(HealthCheckItem)
