// The downloaded local-model catalog, the candidate list every reader uses, and the advisor's
// recommendations and health check, included in the class body of InstallerViewModel.
QUILLMERE_FIELD(QList<LocalModelCandidate>, remoteLocalModelCandidates, setRemoteLocalModelCandidates, nullptr);

public:
    // One advisor result: a candidate and the engine's rating of it, identified by the name.
    struct LocalModelRecommendation
    {
        LocalModelCandidate model;
        LocalModelMatch match;
        const QString &id() const { return model.name; }
    };

    // The cached catalog, read and checked on a worker; applied later when it is valid.
    void loadCachedLocalModelCatalog();
    // Downloads the catalog; a call while one download runs is dropped.
    Q_INVOKABLE void refreshLocalModelCatalog();
    void applyLocalModelCatalog(const LocalModelCatalogDocument &document);

    // The downloaded candidates, led by the built-in "Latest" ones they lack; the built-in list
    // when nothing was downloaded.
    QList<LocalModelCandidate> localModelCatalog() const;
    // Candidate name to its download query and to its model key; of two equal names the first wins.
    QMap<QString, QString> modelQueries() const;
    QMap<QString, QString> localProviderModelIds() const;
    QStringList modelOptions() const;

    // The candidates ranked for this machine and `workload`, best first. Runs on every redraw.
    QList<LocalModelRecommendation> recommendedLocalModels(LocalModelWorkload workload) const;
    QString localModelAdvisorSummary() const;
    QList<ModelHealthRow> modelHealthRows() const;

    // Tests point the state object at a catalog host of their own.
    void replaceLocalModelCatalogService(std::shared_ptr<LocalModelCatalogService> service);
    const LocalModelCatalogService &localModelCatalogService() const { return *m_localModelCatalogService; }

private:
    QFuture<std::optional<LocalModelCatalogDocument>> startCachedCatalogProbe() const;
    void applyCachedLocalModelCatalog(const std::optional<LocalModelCatalogDocument> &document);

    std::shared_ptr<LocalModelCatalogService> m_localModelCatalogService = std::make_shared<LocalModelCatalogService>();
    // Advanced by each download; a replaced service's late answer is dropped.
    int m_localModelCatalogRequest = 0;
