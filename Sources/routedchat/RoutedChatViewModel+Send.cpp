/*
 * Sends the draft to a chosen model in two stages and saves at each one. send() takes the prompt
 * out of the composer and gets a selection from a valid preview or from decide(); finishSend()
 * then either puts the prompt back or appends a turn and passes the prompt to the service. The
 * busy flag stays up from the first stage until the reply or error is written.
 */
#include "engine/SecretRedactor.h"
#include "routedchat/RoutedChatViewModelWork.h"
#include "platform/HostSystem.h"

void RoutedChatViewModel::send(const RoutedModelMapping &mapping, const std::optional<QString> &submittedText)
{
    if (m_isBusy || m_isSettingUp || m_isRefreshing)
        return;
    if (hasPendingTurn()) {
        setStatus(QStringLiteral("Check the previous turn with Refresh before sending another request."));
        return;
    }
    if (submittedText)
        setDraft(*submittedText);
    const QString prompt = m_draft.trimmed();
    if (prompt.isEmpty()) {
        setStatus(QStringLiteral("Write a message first."));
        return;
    }
    const std::optional<QString> prior = lastPriorContext();
    // Taken before the draft and preview are cleared below; afterwards it would be none.
    const std::optional<RoutedSelection> reused = previewForCurrentDraft(mapping);

    setIsBusy(true);
    setStatus(QStringLiteral("Choosing a model on ") + platform::thisMachine() + QStringLiteral("…"));
    setPendingPrompt(prompt);
    save(); // a prompt whose model is being chosen survives a quit
    setDraft(QString());
    setPreviewPrompt(QString());
    clearPreview();

    if (reused) {
        finishSend(prompt, {.value = reused});
        return;
    }
    decide(prompt, mapping, prior,
           [this, prompt](const Outcome<RoutedSelection> &choice) { finishSend(prompt, choice); });
}

void RoutedChatViewModel::finishSend(const QString &prompt, const Outcome<RoutedSelection> &choice)
{
    if (!choice.value) {
        // Nothing was sent: the prompt goes back to the composer to be sent again unchanged.
        setPendingPrompt(std::nullopt);
        setDraft(prompt);
        save();
        setStatus(choice.error);
        setIsBusy(false);
        return;
    }
    const RoutedSelection selection = *choice.value;
    // The turn keeps the redacted prompt, while the service call below gets the text as the user
    // wrote it.
    RoutedChatTurn turn{.id = QUuid::createUuid(),
                        .prompt = SecretRedactor::redactConfigText(prompt),
                        .createdAt = m_now(),
                        .selection = selection};
    // Copied before turn is moved away. The callback finds its turn by this id and not by a row or
    // reference.
    const QUuid id = turn.id;
    m_turns.append(std::move(turn));
    setPendingPrompt(std::nullopt);
    save(); // from here a quit leaves a pending turn that recovery settles; it is never resent
    setStatus(QStringLiteral("Sending to %1…").arg(selection.modelID));

    onWorker<RoutedChatReply>(
        [prompt, modelID = selection.modelID, sessionID = m_sessionID](RoutedChatOperations &service) {
            return service.send(prompt, modelID, sessionID);
        },
        [this, id](const Outcome<RoutedChatReply> &outcome) {
            if (const std::optional<RoutedChatReply> &reply = outcome.value) {
                writeReply(id, *reply);
                // A reply from a different model is kept as well; modelMatched only changes the
                // status shown here.
                setStatus(reply->modelMatched ? QStringLiteral("Completed with %1").arg(reply->actualModelID)
                                              : QStringLiteral("Model mismatch: review this turn before continuing"));
            } else {
                const QString message = SecretRedactor::redactConfigText(outcome.error);
                updateTurn(id, [&message](RoutedChatTurn &turn) { turn.error = message; });
                setStatus(message);
            }
            setIsBusy(false);
        });
}
