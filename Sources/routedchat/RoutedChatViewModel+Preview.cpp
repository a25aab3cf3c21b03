/*
 * Picks a model for the current draft without sending it, either quietly while the user types or
 * on request. Both paths, and sending, go through decide(), which reuses a recent decision, joins
 * a classification in flight or starts one on a worker, and then applies the policy for each
 * caller separately. Two results are kept for reuseSeconds: the finished preview, tied to the
 * draft, mapping and last turn, and the raw decision, tied to the excerpt and prior context.
 */
#include "routedchat/RoutedChatPolicy.h"
#include "routedchat/RoutedChatScreenRules.h"
#include "routedchat/RoutedChatViewModelWork.h"
#include "platform/HostSystem.h"

#include <QtCore/QSet>

// One classification in flight: its key and everyone waiting for its decision. A caller for the
// same key joins it; a caller for another key starts its own without cancelling this one.
struct RoutedChatViewModel::Classification
{
    DecisionKey key;
    // Each waiter brings its own mapping and callback, so callers that share one decision can
    // still end up with different models.
    QList<std::function<void(const Outcome<RoutedDecision> &)>> waiters;
};

std::optional<RoutedSelection> RoutedChatViewModel::previewForCurrentDraft(const RoutedModelMapping &mapping) const
{
    // The draft is compared trimmed, so adding a space at the end keeps the preview, while any
    // other edit makes it stale.
    if (!m_preview || m_draft.trimmed() != m_previewPrompt)
        return std::nullopt;
    if (m_previewMapping != mapping || m_previewContextTurnID != lastTurnID())
        return std::nullopt;
    // A preview exactly reuseSeconds old already counts as expired.
    if (!m_previewTime || m_now().secondsSince(*m_previewTime) >= reuseSeconds)
        return std::nullopt;
    return m_preview;
}

void RoutedChatViewModel::decide(const QString &prompt, const RoutedModelMapping &mapping,
                                 const std::optional<QString> &prior,
                                 std::function<void(const Outcome<RoutedSelection> &)> done)
{
    // The callback can run before decide() returns: on both refusals and on a remembered decision.
    // Callers must therefore finish their own state changes before calling.
    if (!m_routerReady) {
        done({.error = RoutedChatError::routerUnavailable(QStringLiteral("not-ready")).errorDescription()});
        return;
    }
    if (!RoutedChatScreenRules::selectedModelsAvailable(mapping, m_availableModels)) {
        done({.error = RoutedChatError(RoutedChatError::Kind::invalidModelMapping).errorDescription()});
        return;
    }
    QSet<QString> available;
    for (const RoutedModelOption &option : m_availableModels)
        available.insert(option.id);
    const auto [excerpt, excerpted] = RoutedChatPolicy::excerpt(prompt);
    // Keyed by the excerpt and not by the full prompt, so two long prompts with the same excerpt
    // and prior share one decision. The policy still sees the full prompt.
    const DecisionKey key{.excerpt = excerpt, .prior = prior};
    // Captures copies because it may run long after decide() has returned. A throw from the policy
    // becomes an error outcome, so the caller still gets its callback.
    const auto select = [=](const RoutedDecision &decision) -> Outcome<RoutedSelection> {
        try {
            return {.value = RoutedChatPolicy::select(decision, mapping, available, prompt, excerpted)};
        } catch (...) {
            return {.error = routedChatErrorMessage(std::current_exception())};
        }
    };

    if (m_recentDecision && m_recentDecision->key == key
        && m_now().secondsSince(m_recentDecision->at) < reuseSeconds) {
        done(select(m_recentDecision->value));
        return;
    }
    const bool joining = m_decisionTask && m_decisionTask->key == key;
    // Replacing the pointer does not end the earlier classification: its callback in
    // classifyForWaiters() holds its own shared pointer and still serves its waiters.
    if (!joining)
        m_decisionTask = std::make_shared<Classification>(Classification{.key = key});
    m_decisionTask->waiters.append([select, done = std::move(done)](const Outcome<RoutedDecision> &decision) {
        done(decision.value ? select(*decision.value) : Outcome<RoutedSelection>{.error = decision.error});
    });
    // Started only once the first waiter is in the list, so the result has someone to go to.
    if (!joining)
        classifyForWaiters(key);
}

void RoutedChatViewModel::classifyForWaiters(const DecisionKey &key)
{
    std::shared_ptr<Classification> task = m_decisionTask;
    onWorker<RoutedDecision>(
        [key](RoutedChatOperations &service) { return service.classify(key.excerpt, key.prior); },
        [this, task](const Outcome<RoutedDecision> &decision) {
            // A classification that fails, or that the policy would refuse, is never remembered.
            if (decision.value && isUsable(*decision.value))
                m_recentDecision = RecentDecision{.key = task->key, .value = *decision.value, .at = m_now()};
            // A slot taken over by another key is left alone. It is cleared before the waiters
            // run, so that a waiter which decides again does not join the list being walked.
            if (m_decisionTask && m_decisionTask->key == task->key)
                m_decisionTask.reset();
            for (const auto &waiter : std::as_const(task->waiters))
                waiter(decision);
        });
}

void RoutedChatViewModel::prepareRouteWhileTyping(const RoutedModelMapping &mapping)
{
    // Raised before the checks, so even a call that goes no further retires the preview still
    // waiting.
    const quint64 generation = ++m_typingGeneration; // cancels the task before
    if (!m_routerReady || m_isBusy || m_isRefreshing || m_isSettingUp)
        return;
    const QString text = m_draft.trimmed();
    if (text.isEmpty() || previewForCurrentDraft(mapping))
        return;
    const std::optional<QString> prior = lastPriorContext();
    const std::optional<QUuid> turnID = lastTurnID();
    // The user may type, send or refresh during every wait: each step checks again.
    const auto current = [this, generation, text, turnID] {
        return generation == m_typingGeneration && !m_isBusy && !m_isRefreshing && m_draft.trimmed() == text
               && lastTurnID() == turnID;
    };
    // Waits for a break in typing. If three calls with generations 1, 2 and 3 fall within one
    // typingPause, only the third passes current(), and one classification starts instead of
    // three.
    m_pause(typingPause, this, [=, this] {
        if (!current())
            return;
        decide(text, mapping, prior, [=, this](const Outcome<RoutedSelection> &choice) {
            // Checked again because the classification takes time too. A usable decision stays
            // remembered even when its preview is dropped here.
            if (!choice.value || !current())
                return; // typing previews fail silently
            setPreview(choice.value);
            setPreviewPrompt(text);
            m_previewMapping = mapping;
            m_previewContextTurnID = turnID;
            m_previewTime = m_now();
        });
    });
}

void RoutedChatViewModel::previewRoute(const RoutedModelMapping &mapping)
{
    if (m_isBusy || m_isSettingUp || m_isRefreshing)
        return;
    const QString text = m_draft.trimmed();
    if (text.isEmpty()) {
        setStatus(QStringLiteral("Write a message first."));
        return;
    }
    const QString complete = QStringLiteral("Local preview complete. No chat request was sent.");
    if (previewForCurrentDraft(mapping)) {
        setStatus(complete);
        return;
    }
    setIsBusy(true);
    setStatus(QStringLiteral("Classifying on ") + platform::thisMachine() + QStringLiteral("…"));
    decide(text, mapping, lastPriorContext(), [=, this](const Outcome<RoutedSelection> &choice) {
        if (choice.value) {
            setPreview(choice.value);
            setPreviewPrompt(text);
            m_previewMapping = mapping;
            // Still the turn the decision was based on: send(), refresh() and newConversation()
            // return early while busy, so they cannot change the turns in between.
            m_previewContextTurnID = lastTurnID();
            m_previewTime = m_now();
            setStatus(complete);
        } else {
            // Unlike a typing preview, a requested one that fails removes the old preview and
            // shows its error.
            clearPreview();
            setStatus(choice.error);
        }
        setIsBusy(false);
    });
}
