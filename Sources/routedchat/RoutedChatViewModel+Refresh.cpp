/*
 * Checks and prepares what the chat depends on: the router, the model list, a turn left pending,
 * and the extra model options. refresh(), setupRouter() and enableGPT6Options() each return early
 * while certain other operations run, raise their own flag, hand the service call to onWorker and
 * change state in its callback. refresh() is the common end: the other two lower their flag and
 * call it on success, and it settles a pending turn before it lowers its own.
 */
#include "routedchat/RoutedChatViewModelWork.h"
#include "platform/HostSystem.h"

namespace {

// The probe's request: short, with no prior context, and never remembered as a decision.
const QString routedRefreshProbePrompt = QStringLiteral("Translate this short sentence.");

} // namespace

void RoutedChatViewModel::refresh()
{
    if (m_isBusy || m_isSettingUp || m_isRefreshing)
        return;
    setIsRefreshing(true);
    setStatus(QStringLiteral("Checking the local router and chat models…"));
    // The preview was chosen against the old model list, so it is dropped before a new one
    // arrives.
    clearPreview();

    // The model list and the probe run side by side; their results are taken in that order.
    struct Answers
    {
        // The outer optional means "not answered yet"; the Outcome inside tells success from
        // error. Both levels are needed because a failed call also counts as an answer.
        std::optional<Outcome<QList<RoutedModelOption>>> models;
        std::optional<Outcome<RoutedDecision>> probe;
    };
    auto answers = std::make_shared<Answers>();
    const auto settle = [this, answers] {
        // Both callbacks call this. The first finds the other answer still empty and returns, so
        // the rest runs once, whichever finishes last.
        if (!answers->models || !answers->probe)
            return;
        // When both calls fail, the error of the model list is the one shown.
        if (!answers->models->value) {
            setRouterReady(false);
            setStatus(answers->models->error);
        } else if (!answers->probe->value) {
            setRouterReady(false);
            setStatus(answers->probe->error);
        } else {
            const RoutedDecision &decision = *answers->probe->value;
            // A probe that ran without error can still leave the router not ready, if isUsable()
            // refuses its status or provider. The flag is set first because the status text below
            // reads it.
            setRouterReady(isUsable(decision));
            setStatus(m_routerReady ? QStringLiteral("Local router ready · %1 available chat models")
                                          .arg(m_availableModels.size())
                                    : QStringLiteral("Local router needs setup: ")
                                          + decision.reason.value_or(QStringLiteral("unknown result")));
        }
        // The refreshing flag stays up until recovery ends, which keeps send() blocked while the
        // pending turn is being settled. Recovery may replace the status set above.
        recoverPendingTurn([this] { setIsRefreshing(false); });
    };
    onWorker<QList<RoutedModelOption>>(
        [](RoutedChatOperations &service) { return service.availableChatModels(); },
        [this, answers, settle](const Outcome<QList<RoutedModelOption>> &models) {
            answers->models = models;
            // Stored before settle(), so the count in the ready message is that of the new list.
            if (models.value)
                setAvailableModels(*models.value); // a failed list keeps the one before
            settle();
        });
    // Calls the service directly because decide() refuses while the router is not marked ready,
    // and this probe is what marks it.
    onWorker<RoutedDecision>(
        [](RoutedChatOperations &service) { return service.classify(routedRefreshProbePrompt, std::nullopt); },
        [answers, settle](const Outcome<RoutedDecision> &probe) {
            answers->probe = probe;
            settle();
        });
}

// Each path ends in one call of then; refresh() depends on that to lower its flag, and a path
// without it would leave the chat blocked.
void RoutedChatViewModel::recoverPendingTurn(std::function<void()> then)
{
    const qsizetype count = turns().size();
    // Looking at the last turn is enough, because send() adds no turn after a pending one.
    if (count == 0 || !turns().constLast().isPending()) {
        then();
        return;
    }
    const RoutedChatTurn pending = turns().constLast();
    // The session id, time and model are copied into the work, so the worker does not read m_turns
    // or m_sessionID while they may change.
    onWorker<RoutedChatRecovery>(
        [sessionID = m_sessionID, createdAt = pending.createdAt.toDateTime(),
         modelID = pending.selection.modelID](RoutedChatOperations &service) {
            return service.recoverPendingReply(sessionID, createdAt, modelID);
        },
        [this, count, id = pending.id, then](const Outcome<RoutedChatRecovery> &outcome) {
            // The turn is left untouched on failure, so the next refresh asks about it again.
            if (!outcome.value) {
                setStatus(QStringLiteral("Could not check the previous turn: %1. Click Refresh to try again.")
                              .arg(outcome.error));
                then();
                return;
            }
            // The conversation may have been replaced meanwhile: only the same turn is settled.
            if (turns().size() < count || turns().at(count - 1).id != id) {
                then();
                return;
            }
            const RoutedChatRecovery &recovery = *outcome.value;
            switch (recovery.kind) {
            // Nothing is written to the turn, so it stays pending and send() keeps refusing until
            // a later refresh settles it.
            case RoutedChatRecovery::Kind::running:
                setStatus(QStringLiteral("The previous request is still running in OpenClaw. Click Refresh later."));
                break;
            case RoutedChatRecovery::Kind::unmatched:
                // Written to the turn and saved by updateTurn(), so the warning outlasts the
                // status line.
                updateTurn(id, [](RoutedChatTurn &turn) {
                    turn.error = QStringLiteral("The previous reply could not be matched safely. No request was "
                                                "repeated. Check OpenClaw history before sending it again.");
                });
                setStatus(QStringLiteral("Previous routed turn needs review"));
                break;
            case RoutedChatRecovery::Kind::recovered:
                // A result that carries no reply is written as a default-constructed one.
                writeReply(id, recovery.reply.value_or(RoutedChatReply{}));
                setStatus(QStringLiteral("Recovered the completed reply from OpenClaw. No request was repeated."));
                break;
            }
            then();
        });
}

void RoutedChatViewModel::setupRouter()
{
    if (m_isSettingUp || m_isBusy || m_isRefreshing)
        return;
    setIsSettingUp(true);
    setStatus(QStringLiteral("Preparing the local decision model…"));
    // Lines that arrive once setup has ended are dropped.
    const auto report = WorkerCall::reporter<QString>(this, [this](const QString &line) {
        if (m_isSettingUp)
            setStatus(line);
    });
    onWorker<bool>([report](RoutedChatOperations &service) { service.setup(report); },
                   [this](const Outcome<bool> &outcome) {
                       if (outcome.value) {
                           setRouterReady(true);
                           setStatus(QStringLiteral("Local router ready. Decisions stay on ") + platform::thisMachine() + QLatin1Char('.'));
                           // The flag has to drop before refresh(), which returns at once while it
                           // is up. refresh() then probes the router itself and can take the ready
                           // mark back.
                           setIsSettingUp(false);
                           refresh();
                       } else {
                           setRouterReady(false);
                           setStatus(outcome.error);
                           setIsSettingUp(false);
                       }
                   });
}

void RoutedChatViewModel::enableGPT6Options()
{
    if (m_isEnablingGPT6 || m_isBusy || m_isRefreshing || m_isSettingUp)
        return;
    setIsEnablingGPT6(true);
    setStatus(QStringLiteral("Adding GPT-6 Luna, Sol and Astra to this agent's model choices…"));
    onWorker<bool>([](RoutedChatOperations &service) { service.enableGPT6Options(); },
                   [this](const Outcome<bool> &outcome) {
                       if (outcome.value) {
                           // Lowered before refresh() fetches the model list again; the list is
                           // not edited here, and hasGPT6Options() answers from what was fetched.
                           setIsEnablingGPT6(false);
                           refresh();
                       } else {
                           setStatus(outcome.error);
                           setIsEnablingGPT6(false);
                       }
                   });
}
