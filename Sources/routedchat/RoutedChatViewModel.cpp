/*
 * Holds the chat's state and the steps its operations share: construction with replaceable
 * dependencies, loading and saving, setters that signal changes, and the state as QVariant values.
 * Turns live in the m_turns model, whose signals are passed on as turnsChanged, and later changes
 * to a turn go through updateTurn(), which also saves. Prompts and replies pass through
 * SecretRedactor before they are stored. The overloads that take three model names bundle them
 * into a RoutedModelMapping and call the main ones.
 */
#include "routedchat/RoutedChatViewModel.h"

#include "engine/SecretRedactor.h"
#include "routedchat/RoutedChatPolicy.h"
#include "routedchat/RoutedChatViewModelWork.h"

#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

RoutedChatViewModel::RoutedChatViewModel(QObject *parent)
    : RoutedChatViewModel(Dependencies{}, parent)
{
}

// A dependency left unset falls back to the live one. Preferences and the thread pool are used
// through pointers to shared objects, so supplied ones must stay alive for as long as this object
// uses them.
RoutedChatViewModel::RoutedChatViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_service(dependencies.service ? std::move(dependencies.service)
                                     : std::make_shared<RoutedChatServiceOperations>())
    , m_preferences(dependencies.preferences ? dependencies.preferences : &platform::Preferences::standard())
    , m_now(dependencies.now ? std::move(dependencies.now) : &platform::ReferenceDate::now)
    , m_pause(dependencies.pause ? std::move(dependencies.pause)
                                 : Pause([](std::chrono::milliseconds wait, QObject *context, std::function<void()> then) {
                                       // With a context object, the timer drops the callback if
                                       // that object is destroyed first. A replacement must do the
                                       // same, because the typing preview's callback uses this.
                                       QTimer::singleShot(wait, context, std::move(then));
                                   }))
    , m_workers(dependencies.workers ? dependencies.workers : QThreadPool::globalInstance())
    , m_sessionID(RoutedStoredChat::newSessionID())
{
    // Connected before load(), so the reset that restores stored turns is passed on too. Turns are
    // appended, replaced or reset here; a way to remove single rows would need rowsRemoved
    // connected as well.
    connect(&m_turns, &QAbstractItemModel::rowsInserted, this, &RoutedChatViewModel::turnsChanged);
    connect(&m_turns, &QAbstractItemModel::dataChanged, this, &RoutedChatViewModel::turnsChanged);
    connect(&m_turns, &QAbstractItemModel::modelReset, this, &RoutedChatViewModel::turnsChanged);
    load();
}

RoutedChatViewModel::~RoutedChatViewModel() = default;

// A stored prompt comes back as the draft alone and m_pendingPrompt stays none, so the next save()
// no longer stores it as pending.
void RoutedChatViewModel::load()
{
    std::optional<RoutedStoredChat> stored = RoutedStoredChat::load(*m_preferences);
    if (!stored)
        return; // a fresh conversation under the id made above
    // The id and the turns are restored together, because recoverPendingTurn() passes the id to
    // the service along with details of the last turn.
    m_sessionID = stored->sessionID;
    m_turns.reset(std::move(stored->turns));
    // A prompt whose model was still being chosen at the quit comes back as composer text; it is
    // never sent again on its own.
    setDraft(stored->pendingPrompt.value_or(QString()));
}

void RoutedChatViewModel::save()
{
    // The stored prompt is redacted like every stored turn's texts.
    std::optional<QString> pending;
    // Only the copy is redacted and m_pendingPrompt keeps the full text. A prompt that comes back
    // after a quit is therefore the redacted one.
    if (m_pendingPrompt)
        pending = SecretRedactor::redactConfigText(*m_pendingPrompt);
    RoutedStoredChat{.sessionID = m_sessionID, .turns = turns(), .pendingPrompt = pending}.save(*m_preferences);
}

bool RoutedChatViewModel::hasPendingTurn() const
{
    return !turns().isEmpty() && turns().constLast().isPending();
}

bool RoutedChatViewModel::hasGPT6Options() const
{
    // One missing id is enough for false, so a partly extended model list does not count.
    for (const QString &id : RoutedChatService::gpt6ModelIDs()) {
        const bool found = std::any_of(m_availableModels.cbegin(), m_availableModels.cend(),
                                       [&id](const RoutedModelOption &option) { return option.id == id; });
        if (!found)
            return false;
    }
    return true;
}

bool RoutedChatViewModel::isUsable(const RoutedDecision &decision)
{
    // Both parts must hold. An "ok" with no providerId is refused, since an empty optional does
    // not equal any text. refresh() uses this to mark the router ready, and classifyForWaiters()
    // to decide what to remember.
    return decision.status == QLatin1String("ok") && decision.providerId == QStringLiteral("onnx");
}

void RoutedChatViewModel::newConversation()
{
    // While a send is running, its callback still needs its turn; after a reset the reply would
    // have nowhere to go.
    if (m_isBusy)
        return;
    // Retires a typing preview that is still waiting, so it cannot appear in the new conversation.
    ++m_typingGeneration;
    m_sessionID = RoutedStoredChat::newSessionID();
    m_turns.reset({});
    setDraft(QString());
    setPreviewPrompt(QString());
    setPendingPrompt(std::nullopt);
    clearPreview();
    // Saved once everything is cleared, so the stored chat starts empty under the new id as well.
    save();
    setStatus(m_routerReady ? QStringLiteral("New routed conversation ready")
                            : QStringLiteral("Set up the local router to begin"));
}

QVariantList RoutedChatViewModel::availableModelList() const
{
    QVariantList list;
    list.reserve(m_availableModels.size());
    for (const RoutedModelOption &option : m_availableModels) {
        list.append(QVariantMap{{QStringLiteral("id"), option.id},
                                {QStringLiteral("name"), option.name},
                                {QStringLiteral("source"), option.source}});
    }
    return list;
}

QVariantMap RoutedChatViewModel::previewMap() const
{
    // An empty map stands for no preview.
    if (!m_preview)
        return {};
    QVariantMap scores;
    for (auto it = m_preview->probabilities.cbegin(); it != m_preview->probabilities.cend(); ++it)
        scores.insert(it.key(), it.value());
    // Without a margin the "routeMargin" key is still present and holds an invalid QVariant,
    // unlike in RoutedSelection::encoded(), which leaves the key out.
    return {
        {QStringLiteral("routerTask"), rawValue(m_preview->routerTask)},
        {QStringLiteral("task"), rawValue(m_preview->task)},
        {QStringLiteral("modelID"), m_preview->modelID},
        {QStringLiteral("explanation"), m_preview->explanation},
        {QStringLiteral("routeMargin"), m_preview->routeMargin ? QVariant(*m_preview->routeMargin) : QVariant()},
        {QStringLiteral("wasAmbiguous"), m_preview->wasAmbiguous},
        {QStringLiteral("excerpted"), m_preview->excerpted},
        {QStringLiteral("routerModel"), m_preview->routerModel},
        {QStringLiteral("probabilities"), scores},
    };
}

QVariant RoutedChatViewModel::pendingPromptValue() const
{
    return m_pendingPrompt ? QVariant(*m_pendingPrompt) : QVariant();
}

void RoutedChatViewModel::setAvailableModels(QList<RoutedModelOption> models)
{
    m_availableModels = std::move(models);
    Q_EMIT availableModelsChanged();
}

void RoutedChatViewModel::setPreview(std::optional<RoutedSelection> preview)
{
    // Signals even when the value is the same, so clearing an already empty preview still emits
    // previewChanged.
    m_preview = std::move(preview);
    Q_EMIT previewChanged();
}

void RoutedChatViewModel::setPendingPrompt(std::optional<QString> prompt)
{
    m_pendingPrompt = std::move(prompt);
    Q_EMIT pendingPromptChanged();
}

void RoutedChatViewModel::clearPreview()
{
    // m_previewPrompt and m_previewContextTurnID keep their values; previewForCurrentDraft() gives
    // none anyway once m_preview is empty.
    setPreview(std::nullopt);
    m_previewMapping.reset();
    m_previewTime.reset();
}

std::optional<QUuid> RoutedChatViewModel::lastTurnID() const
{
    return turns().isEmpty() ? std::nullopt : std::optional(turns().constLast().id);
}

std::optional<QString> RoutedChatViewModel::lastPriorContext() const
{
    // Built from the last turn's stored prompt, which is the redacted text. It is also part of the
    // decision key, so a new turn can make a remembered decision stop matching.
    return turns().isEmpty() ? std::nullopt : RoutedChatPolicy::priorContext(turns().constLast().prompt);
}

bool RoutedChatViewModel::updateTurn(const QUuid &id, const std::function<void(RoutedChatTurn &)> &change)
{
    const qsizetype row = m_turns.indexOf(id);
    // The turn may be gone, for example after newConversation(). Nothing is changed or saved then,
    // and the caller learns it from the result.
    if (row < 0)
        return false;
    // The change is made on a copy and handed back through replace(), so it goes through the model
    // and not around it.
    RoutedChatTurn turn = turns().at(row);
    change(turn);
    m_turns.replace(row, std::move(turn));
    save();
    return true;
}

bool RoutedChatViewModel::writeReply(const QUuid &id, const RoutedChatReply &reply)
{
    // Capturing reply by reference is fine because updateTurn() runs the change before it returns.
    // The result is false when the turn no longer exists, and the reply is then dropped.
    return updateTurn(id, [&reply](RoutedChatTurn &turn) {
        turn.reply = SecretRedactor::redactConfigText(reply.text);
        turn.actualModelID = reply.actualModelID;
        turn.inputTokens = reply.inputTokens;
        turn.outputTokens = reply.outputTokens;
        turn.modelMatched = reply.modelMatched;
    });
}

namespace {

RoutedModelMapping routedViewModelMapping(const QString &economical, const QString &reasoning, const QString &coding)
{
    return {.economical = economical, .reasoning = reasoning, .coding = coding};
}

} // namespace

void RoutedChatViewModel::send(const QString &economical, const QString &reasoning, const QString &coding,
                               const QVariant &submittedText)
{
    std::optional<QString> submitted;
    // An invalid or null value means "send the draft as it is". An empty, non-null text replaces
    // the draft instead, and send() then stops with its request to write a message.
    if (submittedText.isValid() && !submittedText.isNull())
        submitted = submittedText.toString();
    send(routedViewModelMapping(economical, reasoning, coding), submitted);
}

void RoutedChatViewModel::prepareRouteWhileTyping(const QString &economical, const QString &reasoning,
                                                  const QString &coding)
{
    // The single mapping argument selects the main overload, so this does not call itself.
    prepareRouteWhileTyping(routedViewModelMapping(economical, reasoning, coding));
}

void RoutedChatViewModel::previewRoute(const QString &economical, const QString &reasoning, const QString &coding)
{
    previewRoute(routedViewModelMapping(economical, reasoning, coding));
}
