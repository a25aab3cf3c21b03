#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// One way of signing in through OpenClaw instead of pasting a key.
struct OAuthProviderOption
{
    QString id;              // matched against the selected sign-in option
    QString displayName;
    QString detail;
    QString modelIdentifier; // the model used with this sign-in when nothing better is known
    QString authProvider;    // OpenClaw's provider id for `models auth login` and the credential check
    bool available = true;

    friend bool operator==(const OAuthProviderOption &, const OAuthProviderOption &) = default;

    // The sign-in choices, in the order the assistant lists them.
    static const QList<OAuthProviderOption> &all();
};
