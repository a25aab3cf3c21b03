/*
 * Carries one uninstall question at a time from the install controller to the view and its answer
 * back. confirmAndRun() asks the controller, whose question arrives in present() through a bridge
 * object; confirm() and cancel() then end in finish(). The controller shares ownership of the
 * bridge, which holds the prompt weakly, so either side may be destroyed first.
 */
#include "install/views/UninstallConfirmationPrompt.h"

#include "install/views/InstallScreenRules.h"

namespace {

// The controller keeps its confirmation as a shared interface; the prompt is owned by its view.
class UninstallPromptBridge : public InstallController::UninstallConfirmation
{
public:
    explicit UninstallPromptBridge(UninstallConfirmationPrompt *prompt)
        : m_prompt(prompt)
    {
    }
    void ask(const ConfirmationRequest &request, std::function<void(bool confirmed)> answer) override
    {
        // With the prompt gone the answer is "no", so the question does not stay open.
        if (m_prompt)
            m_prompt->present(request, std::move(answer));
        else
            answer(false);
    }

private:
    QPointer<UninstallConfirmationPrompt> m_prompt;
};

} // namespace

UninstallConfirmationPrompt::UninstallConfirmationPrompt(QObject *parent)
    : QObject(parent)
    , m_bridge(std::make_shared<UninstallPromptBridge>(this))
{
}

UninstallConfirmationPrompt::~UninstallConfirmationPrompt()
{
    // Only this prompt's own bridge is removed; another prompt may have put its own in place
    // since.
    if (m_state && m_state->uninstallConfirmation == m_bridge)
        m_state->uninstallConfirmation.reset();
    if (m_answer)
        std::exchange(m_answer, {})(false);
}

void UninstallConfirmationPrompt::setState(InstallController *state)
{
    if (m_state == state)
        return;
    if (m_state && m_state->uninstallConfirmation == m_bridge)
        m_state->uninstallConfirmation.reset();
    m_state = state;
    if (m_state)
        m_state->uninstallConfirmation = m_bridge;
    emit stateChanged();
}

void UninstallConfirmationPrompt::setTyped(const QString &typed)
{
    if (m_typed == typed)
        return;
    m_typed = typed;
    emit changed();
}

bool UninstallConfirmationPrompt::confirmEnabled() const
{
    return presented() && InstallScreenRules::uninstallConfirmationAccepted(m_typed);
}

void UninstallConfirmationPrompt::confirmAndRun()
{
    if (!m_state || m_state->isUninstalling() || presented())
        return;
    const QList<UninstallSelectionItem> items = m_state->selectedUninstallItems();
    if (items.isEmpty())
        return;
    // The answer can arrive after the controller is gone, so the callback holds it weakly.
    QPointer<InstallController> state = m_state;
    m_state->confirmSelectedUninstall(items, [state](bool confirmed) {
        if (confirmed && state)
            state->runSelectedUninstall();
    });
}

void UninstallConfirmationPrompt::present(const ConfirmationRequest &request, std::function<void(bool)> answer)
{
    // A question still open is answered with "no" before the new one replaces it.
    if (m_answer)
        std::exchange(m_answer, {})(false);
    m_request = request;
    m_answer = std::move(answer);
    m_typed.clear();
    emit changed();
}

void UninstallConfirmationPrompt::confirm()
{
    if (confirmEnabled())
        finish(true);
}

void UninstallConfirmationPrompt::cancel()
{
    if (presented())
        finish(false);
}

void UninstallConfirmationPrompt::finish(bool confirmed)
{
    m_request = {};
    m_typed.clear();
    // The answer is taken out and the state cleared before anything is called, so a callback that
    // presents a new question does not have it wiped.
    std::function<void(bool)> answer = std::exchange(m_answer, {});
    emit changed();
    if (answer)
        answer(confirmed);
}
