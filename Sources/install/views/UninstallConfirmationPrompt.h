#pragma once

#include "core/ConfirmationRequest.h"
#include "install/InstallController.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

// The uninstall centre's confirmation: a critical alert whose first button stays disabled until
// the confirmation word is typed exactly. It answers the install controller's question once, on the
// main thread; gone before an answer, it counts as "Cancel".
class UninstallConfirmationPrompt : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(InstallController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool presented READ presented NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString informativeText READ informativeText NOTIFY changed)
    Q_PROPERTY(QString confirmButton READ confirmButton NOTIFY changed)
    Q_PROPERTY(QString cancelButton READ cancelButton NOTIFY changed)
    Q_PROPERTY(QString typed READ typed WRITE setTyped NOTIFY changed)
    Q_PROPERTY(bool confirmEnabled READ confirmEnabled NOTIFY changed)

public:
    explicit UninstallConfirmationPrompt(QObject *parent = nullptr);
    ~UninstallConfirmationPrompt() override;

    InstallController *state() const { return m_state; }
    void setState(InstallController *state);

    bool presented() const { return m_request.isPresented(); }
    QString message() const { return m_request.message; }
    QString informativeText() const { return m_request.informativeText; }
    QString confirmButton() const { return m_request.confirmButton; }
    QString cancelButton() const { return m_request.cancelButton; }
    QString typed() const { return m_typed; }
    void setTyped(const QString &typed);
    bool confirmEnabled() const;

    // The primary button: asks about the selected items and runs the uninstall only on "Uninstall".
    Q_INVOKABLE void confirmAndRun();
    // The alert's two buttons; the first does nothing while it is disabled.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

    // Puts the question up; `answer` runs once.
    void present(const ConfirmationRequest &request, std::function<void(bool)> answer);

signals:
    void stateChanged();
    void changed();

private:
    void finish(bool confirmed);

    QPointer<InstallController> m_state;
    std::shared_ptr<InstallController::UninstallConfirmation> m_bridge;
    ConfirmationRequest m_request;
    std::function<void(bool)> m_answer;
    QString m_typed;
};
