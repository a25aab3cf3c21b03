#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Where the latest gateway start stands, shown beside the Start that asked for it: while it runs,
// what it is doing; once it ended, its outcome and, for a failure, the lines that say why. Empty
// (no message) before any start, and again once a stop, restart or install took its place.
struct GatewayStartProgress
{
    Q_GADGET
    Q_PROPERTY(bool running MEMBER running)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString colorName MEMBER colorName)
    Q_PROPERTY(QString reason READ reasonText)
    Q_PROPERTY(bool isShown READ isShown)

public:
    // The most lines of a command's output a failure shows as its reason.
    static constexpr int reasonLines = 3;

    bool running = false;
    QString message;
    QString colorName; // the palette's name of the message's colour: text while it runs, then green, orange, red
    QStringList reason;

    bool isShown() const { return !message.isEmpty(); }
    QString reasonText() const { return reason.join(QLatin1Char('\n')); }

    static GatewayStartProgress step(const QString &message) { return {true, message, QStringLiteral("text"), {}}; }
    static GatewayStartProgress outcome(const QString &message, const QString &colorName, QStringList reason = {})
    {
        return {false, message, colorName, std::move(reason)};
    }

    friend bool operator==(const GatewayStartProgress &, const GatewayStartProgress &) = default;
};

Q_DECLARE_METATYPE(GatewayStartProgress)
