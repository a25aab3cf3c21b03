#pragma once

#include "platform/Preferences.h"
#include "platform/ReferenceDate.h"
#include "routedchat/RoutedChatOperations.h"
#include "routedchat/RoutedChatTurnList.h"
#include "core/PublishedField.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

// The state of the routed-chat screen, on the UI thread: the one routed conversation (kept across
// restarts), the composer text, the route preview and the router's readiness, with every action of
// the screen. OpenClaw is reached only through RoutedChatOperations, each call on a worker thread
// whose answer comes back queued; an answer that arrives after this object is gone is dropped.
class RoutedChatViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    // A result of work or an error's message.
    template <typename T>
    struct Outcome
    {
        std::optional<T> value;
        QString error;
    };

    // What a classification is asked: the excerpt and the previous request's context.
    struct DecisionKey
    {
        QString excerpt;
        std::optional<QString> prior;
        friend bool operator==(const DecisionKey &, const DecisionKey &) = default;
    };

    using Pause = std::function<void(std::chrono::milliseconds, QObject *context, std::function<void()> then)>;

    // Everything outside: tests replace the service, the store, both clocks and the worker threads.
    struct Dependencies
    {
        std::shared_ptr<RoutedChatOperations> service;
        platform::Preferences *preferences = nullptr; // the standard store when null
        std::function<platform::ReferenceDate()> now;  // wall time
        Pause pause;                                   // a single-shot timer by default
        QThreadPool *workers = nullptr;                // the global pool by default
    };

    static constexpr std::chrono::milliseconds typingPause{300};
    static constexpr double reuseSeconds = 120;

    explicit RoutedChatViewModel(QObject *parent = nullptr);
    explicit RoutedChatViewModel(Dependencies dependencies, QObject *parent = nullptr);
    ~RoutedChatViewModel() override;

    QUILLMERE_FIELD(QString, draft, setDraft, nullptr);
    Q_PROPERTY(RoutedChatTurnList *turns READ turnList CONSTANT)
    Q_PROPERTY(QVariantList availableModels READ availableModelList NOTIFY availableModelsChanged)
    QUILLMERE_FIELD(bool, routerReady, setRouterReady, nullptr) = false;
    QUILLMERE_FIELD(bool, isBusy, setIsBusy, nullptr) = false;
    QUILLMERE_FIELD(bool, isRefreshing, setIsRefreshing, nullptr) = false;
    QUILLMERE_FIELD(bool, isSettingUp, setIsSettingUp, nullptr) = false;
    QUILLMERE_FIELD(bool, isEnablingGPT6, setIsEnablingGPT6, nullptr) = false;
    QUILLMERE_FIELD(QString, status, setStatus, nullptr) = QStringLiteral("Checking the local router…");
    Q_PROPERTY(QVariantMap preview READ previewMap NOTIFY previewChanged)
    QUILLMERE_FIELD(QString, previewPrompt, setPreviewPrompt, nullptr);
    Q_PROPERTY(QVariant pendingPrompt READ pendingPromptValue NOTIFY pendingPromptChanged)
    Q_PROPERTY(bool hasPendingTurn READ hasPendingTurn NOTIFY turnsChanged)
    Q_PROPERTY(bool hasGPT6Options READ hasGPT6Options NOTIFY availableModelsChanged)

public:
    RoutedChatTurnList *turnList() { return &m_turns; }
    const QList<RoutedChatTurn> &turns() const { return m_turns.turns(); }
    const QList<RoutedModelOption> &availableModels() const { return m_availableModels; }
    const std::optional<RoutedSelection> &preview() const { return m_preview; }
    const std::optional<QString> &pendingPrompt() const { return m_pendingPrompt; }
    const QString &sessionID() const { return m_sessionID; }

    bool hasPendingTurn() const;
    bool hasGPT6Options() const;

    void save();
    Q_INVOKABLE void newConversation();

    // --- Send
    void send(const RoutedModelMapping &mapping, const std::optional<QString> &submittedText = std::nullopt);

    // --- Route preview
    std::optional<RoutedSelection> previewForCurrentDraft(const RoutedModelMapping &mapping) const;
    void prepareRouteWhileTyping(const RoutedModelMapping &mapping);
    void previewRoute(const RoutedModelMapping &mapping);

    // --- Router readiness and setup
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void setupRouter();
    Q_INVOKABLE void enableGPT6Options();

    // The screen's forms of the actions: the mapping as its three model choices.
    Q_INVOKABLE void send(const QString &economical, const QString &reasoning, const QString &coding,
                          const QVariant &submittedText = {});
    Q_INVOKABLE void prepareRouteWhileTyping(const QString &economical, const QString &reasoning,
                                             const QString &coding);
    Q_INVOKABLE void previewRoute(const QString &economical, const QString &reasoning, const QString &coding);

    static bool isUsable(const RoutedDecision &decision);

Q_SIGNALS:
    void availableModelsChanged();
    void previewChanged();
    void pendingPromptChanged();
    void turnsChanged();

private:
    struct Classification;
    struct RecentDecision
    {
        DecisionKey key;
        RoutedDecision value;
        platform::ReferenceDate at;
    };

    // Runs `work` with the service on a worker; `answer` gets its outcome here, never after this
    // object is gone.
    template <typename Result, typename Work, typename Answer>
    void onWorker(Work work, Answer answer);

    void load();
    QVariantList availableModelList() const;
    QVariantMap previewMap() const;
    QVariant pendingPromptValue() const;
    void setAvailableModels(QList<RoutedModelOption> models);
    void setPreview(std::optional<RoutedSelection> preview);
    void setPendingPrompt(std::optional<QString> prompt);
    void clearPreview(); // the selection, its mapping and its time
    std::optional<QUuid> lastTurnID() const;
    std::optional<QString> lastPriorContext() const;
    // The turn found by id and changed by `change`, then stored; false when it is gone.
    bool updateTurn(const QUuid &id, const std::function<void(RoutedChatTurn &)> &change);
    // The turn's answer from its own request or from the gateway's history; the text redacted.
    bool writeReply(const QUuid &id, const RoutedChatReply &reply);

    void decide(const QString &prompt, const RoutedModelMapping &mapping, const std::optional<QString> &prior,
                std::function<void(const Outcome<RoutedSelection> &)> done);
    void classifyForWaiters(const DecisionKey &key);
    void finishSend(const QString &prompt, const Outcome<RoutedSelection> &choice);
    void recoverPendingTurn(std::function<void()> then);

    std::shared_ptr<RoutedChatOperations> m_service;
    platform::Preferences *m_preferences;
    std::function<platform::ReferenceDate()> m_now;
    Pause m_pause;
    QThreadPool *m_workers;

    RoutedChatTurnList m_turns;
    QList<RoutedModelOption> m_availableModels;
    std::optional<RoutedSelection> m_preview;
    std::optional<QString> m_pendingPrompt;

    QString m_sessionID;
    std::optional<RoutedModelMapping> m_previewMapping;
    std::optional<QUuid> m_previewContextTurnID;
    std::optional<platform::ReferenceDate> m_previewTime;
    quint64 m_typingGeneration = 0; // a typing preview whose number is no longer this one is cancelled
    std::shared_ptr<Classification> m_decisionTask; // the classification in flight, with its key
    std::optional<RecentDecision> m_recentDecision;
};
