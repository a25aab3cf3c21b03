// The sign-in plan's usage and the model selection rules, included in the class body of
// InstallerViewModel.
public:
    // The model identifier that applying the current selection writes to OpenClaw.
    QString effectiveModelIdentifier() const;
    // The sign-in model: the chat model when it is one, else the first the account offers, else the option's.
    QString selectedOAuthModelIdentifier() const;

    // Asks OpenClaw for the plan's usage on a worker, unless a snapshot is present and `force` is
    // false or a query already runs. Outside sign-in the snapshot is cleared.
    Q_INVOKABLE void refreshOAuthUsage(bool force);
    // Reads the usage report out of the command's whole output (colour codes and warnings around it).
    static std::optional<OAuthUsageSnapshot> oauthUsageSnapshot(const QString &output, const QString &providerHint);

    // The usage query gives up after this long and counts as failed (OpenClaw waits over a minute
    // for providers it cannot reach). Tests shorten it.
    int oauthUsageTimeoutSeconds = 30;

private:
    int m_oauthUsageRequest = 0;
