/*
 * Holds the table of sign-in choices, built on first use and kept until the program ends, so
 * references stay valid.
 */
#include "models/OAuthProviderOption.h"

const QList<OAuthProviderOption> &OAuthProviderOption::all()
{
    static const QList<OAuthProviderOption> options{
        {QStringLiteral("openai-codex"), QStringLiteral("ChatGPT / Codex"),
         QStringLiteral("Connect with your OpenAI account. No API key paste."), QStringLiteral("openai-codex/gpt-5.4"),
         QStringLiteral("openai-codex"), true},
    };
    return options;
}
