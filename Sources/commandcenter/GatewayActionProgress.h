#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Where the latest gateway action stands, shown beside the button that asked for it: while it runs,
// what it is doing; once it ended, its outcome and, for a failure, the lines that say why. Empty
// (no message) before any action. A start that installs the service it did not find stays a start.
struct GatewayActionProgress
{
    Q_GADGET
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(bool running MEMBER running)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString colorName MEMBER colorName)
    Q_PROPERTY(QString reason READ reasonText)
    Q_PROPERTY(bool isShown READ isShown)

public:
    // The most lines of a command's output a failure shows as its reason.
    static constexpr int reasonLines = 3;

    // The actions, as the views name the buttons they place a line under.
    static inline const QString start = QStringLiteral("start");
    static inline const QString restart = QStringLiteral("restart");
    static inline const QString stop = QStringLiteral("stop");
    static inline const QString install = QStringLiteral("install");

    QString action;
    bool running = false;
    QString message;
    QString colorName; // the palette's name of the message's colour: text while it runs, then green, orange, red
    QStringList reason;

    bool isShown() const { return !message.isEmpty(); }
    QString reasonText() const { return reason.join(QLatin1Char('\n')); }

    static GatewayActionProgress step(const QString &action, const QString &message)
    {
        return {action, true, message, QStringLiteral("text"), {}};
    }
    static GatewayActionProgress outcome(const QString &action, const QString &message, const QString &colorName,
                                         QStringList reason = {})
    {
        return {action, false, message, colorName, std::move(reason)};
    }

    friend bool operator==(const GatewayActionProgress &, const GatewayActionProgress &) = default;
};

Q_DECLARE_METATYPE(GatewayActionProgress)
