#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// A question the window asks before an action that changes the user's files: drawn as a modal
// alert in warning style with the confirming button first, answered through the action's own
// answer member. Empty (no message) when nothing is being asked.
struct ConfirmationRequest
{
    Q_GADGET
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString informativeText MEMBER informativeText)
    Q_PROPERTY(QString confirmButton MEMBER confirmButton)
    Q_PROPERTY(QString cancelButton MEMBER cancelButton)
    Q_PROPERTY(bool isPresented READ isPresented)

public:
    QString message;
    QString informativeText;
    QString confirmButton;
    QString cancelButton;

    bool isPresented() const { return !message.isEmpty(); }

    friend bool operator==(const ConfirmationRequest &, const ConfirmationRequest &) = default;
};
