// The model identifiers the current selection writes, which read the chat's model, included in the
// class body of InstallerViewModel.
public:
    // The model identifier that applying the current selection writes to OpenClaw.
    QString effectiveModelIdentifier() const;
    // The sign-in model: the chat model when it is one, else the first the account offers, else the option's.
    QString selectedOAuthModelIdentifier() const;

private:
