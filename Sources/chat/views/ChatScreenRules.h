#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

// The chat screen's small decisions, so that its views hold no branch a test cannot reach.
// Colours are named by role ("accent", "green", "orange", "red", "muted", "text", "card",
// "lineSoft", "white"); the views map a role to the palette.
class ChatScreenRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    struct StatusLook
    {
        QString icon;
        QString colorRole;
    };
    // Exactly "Ready" is a green tick; any other status an accent dot.
    static StatusLook statusLook(const QString &status);
    Q_INVOKABLE static QString statusIcon(const QString &status) { return statusLook(status).icon; }
    Q_INVOKABLE static QString statusColorRole(const QString &status) { return statusLook(status).colorRole; }

    // A message bubble's kind: "user", "error", or "reply" for any other role; its header label
    // and icon; whether it shows the model chip (replies and errors naming a model).
    Q_INVOKABLE static QString bubbleKind(const QString &role);
    Q_INVOKABLE static QString bubbleLabel(const QString &role);
    Q_INVOKABLE static QString bubbleIcon(const QString &role);
    Q_INVOKABLE static bool showsModelChip(const QString &role, const QString &modelName);

    // A count of characters as the transcript writes it ("52,428,800 characters"), and the line
    // under a long message's beginning.
    Q_INVOKABLE static QString characterCount(qint64 count);
    Q_INVOKABLE static QString cutMessageNote(qint64 shown, qint64 whole);

    // The "Delete project?" confirmation's message for the project titled `title`.
    Q_INVOKABLE static QString deleteProjectMessage(const QString &title);

    // The heading over the discussions outside every project.
    Q_INVOKABLE static QString unfiledHeading(int projectCount);

    // The composer's send/stop button.
    struct SendButton
    {
        QString icon;
        bool enabled = false;
        QString tooltip;
        QString fillRole;
        QString symbolRole;
    };
    // Raw emptiness: input of only spaces counts; the engine decides whether a turn starts.
    Q_INVOKABLE static bool readyToSend(bool sending, const QString &input, const QString &imagePath);
    static SendButton sendButton(bool sending, const QString &input, const QString &imagePath);
    Q_INVOKABLE static QVariantMap sendButtonLook(bool sending, const QString &input, const QString &imagePath);

    // The context bar: its colour and the filled width of a gauge `gaugeWidth` wide.
    Q_INVOKABLE static QString contextBarColorRole(double usedTokens, double maxTokens);
    Q_INVOKABLE static double contextBarFillWidth(double usedTokens, double maxTokens, double gaugeWidth);
};
