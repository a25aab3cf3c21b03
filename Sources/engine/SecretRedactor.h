#pragma once

#include <QtCore/QString>

// Masks secrets (API keys, tokens, passwords, authorization headers) in any text before it is
// shown, logged, stored or reported. Replaced values become "<redacted>".
class SecretRedactor
{
public:
    static QString redactConfigText(const QString &text);
};
