#pragma once

#include <QtCore/QString>

class QJsonObject;
class QJsonValue;

// Masks secrets (API keys, tokens, passwords, authorization headers) in any text before it is
// shown, logged, stored or reported. Replaced values become "<redacted>".
//
// A text that parses as a JSON object or array comes back re-serialised (indented, keys sorted)
// with every value under a sensitive key masked and every string value passed through the
// plain-text rules; anything else is handled as plain text. Pure functions, safe on any thread.
class SecretRedactor
{
public:
    SecretRedactor() = delete;

    // Never fails: a text that cannot be handled as JSON is handled as plain text.
    static QString redactConfigText(const QString &text);
    // The plain-text rules alone: a text that happens to be JSON keeps its own form.
    static QString redactPlainText(const QString &text);

private:
    static QJsonValue redactJSONValue(const QJsonValue &value);
    static bool isSensitiveKey(const QString &key);
    // An OAuth credential entry ("type": "oauth"), whose "access" and "refresh" are its tokens.
    static bool isOAuthProfile(const QJsonObject &object);
    static bool isOAuthCredentialKey(const QString &key);
};
