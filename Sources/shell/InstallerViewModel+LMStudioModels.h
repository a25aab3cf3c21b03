// LM Studio's models on the application side: the refresh, id matching, readiness, the model to
// switch to, and the credential profile older OpenClaw runtimes need. Included in the class body
// of InstallerViewModel.
public:
    // Re-reads LM Studio's downloaded and loaded models with `lms` on a worker and publishes them;
    // `then`, when given, runs once that answer is applied (so it reads the new list).
    void refreshLocalLMStudioModels(std::function<void()> then = {});
    // The LM Studio key under which a catalog candidate is already downloaded.
    std::optional<QString> installedLocalModelID(const LocalModelCandidate &candidate) const;
    // The model (in either id form) is loaded in LM Studio and configured for the chat agent.
    bool localLMStudioModelIsReady(const QString &modelID) const;
    // The LM Studio key to configure when the application switches to local inference; "" when
    // LM Studio lists none. Refreshes first, and with `preferLive` asks LM Studio's server which
    // model it serves. Answers on the main thread.
    void resolveLocalLMStudioModelId(bool preferLive, std::function<void(const QString &)> answer);
    // Before 2026.8.1 OpenClaw accepts a local model only with an "lmstudio" credential profile
    // for the main agent.
    void ensureLMStudioAuthProfileForMainAgent();

    // LM Studio's server has no key check; the profile needs some fixed key.
    static constexpr const char *lmStudioPlaceholderKey = "lm-studio";

    // The installed OpenClaw is 2026.8.1 or later: it scopes sessions by model and needs no LM Studio
    // credential profile. A version text without a number counts as older.
    bool installedOpenClawKeepsModelScopedState() const;
    // The selected profile's state directory; none, after logging "[FAIL] " and `refusal` in the
    // control-centre log, when no single profile can be selected.
    std::optional<QString> selectedStateOrRefuse(const QString &refusal);

private:
    struct LMStudioListing
    {
        QStringList models;
        std::optional<LoadedLMStudioModel> loaded;
    };
    void applyLMStudioListing(const LMStudioListing &listing);
    // A listing chooses the loaded model over the selection. After the user has chosen `key` (the
    // advisor's "Use", a finished download) the listing that follows is read and the choice kept.
    void keepLocalLMStudioChoice(const QString &key);
    QString resolveLocalLMStudioModelIdAfterLiveAnswer(const QString &liveModel);

    int m_lmStudioListingRequest = 0;
