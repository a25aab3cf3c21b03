#pragma once

#include <QtCore/QString>

#include <optional>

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

    // For a whole configuration file: masked only when it reads as JSON, where every value under
    // a sensitive key is found. None otherwise: a hand-written JSON5 file (comments, unquoted
    // keys, single quotes) holds its secrets in forms no plain-text rule can be sure to find, so
    // whoever shows or reports the file leaves it out and says so.
    static std::optional<QString> redactConfigFile(const QString &text);

    // What a report or a view says in place of a configuration that redactConfigFile refused.
    static QString configLeftOutText();

private:
    static QJsonValue redactJSONValue(const QJsonValue &value);
    static bool isSensitiveKey(const QString &key);
    // An OAuth credential entry ("type": "oauth"), whose "access" and "refresh" are its tokens.
    static bool isOAuthProfile(const QJsonObject &object);
    static bool isOAuthCredentialKey(const QString &key);
};
