#include "engine/SecretRedactor.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>
#include <QtCore/QJsonValue>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <array>

namespace {

constexpr QLatin1String redactedMarker("<redacted>");

struct Replacement
{
    QRegularExpression pattern;
    QString replacement; // Qt's form: \1 and \2 stand for the capture groups
};

QRegularExpression compiled(const char *pattern, QRegularExpression::PatternOptions options)
{
    QRegularExpression expression(QString::fromLatin1(pattern), options);
    // An invalid pattern would match nothing and let every secret through.
    Q_ASSERT_X(expression.isValid(), "SecretRedactor", qPrintable(expression.errorString()));
    expression.optimize(); // compiled (and JIT-compiled) here, once, not on the first match
    return expression;
}

QRegularExpression caseless(const char *pattern)
{
    return compiled(pattern, QRegularExpression::CaseInsensitiveOption);
}

QRegularExpression caseSensitive(const char *pattern)
{
    return compiled(pattern, QRegularExpression::NoPatternOption);
}

// The plain-text rules, in the order they run; each runs on the result of the one before, so
// assignments and headers keep their names before the bare token shapes are looked for.
//
// These texts can be whole command outputs of several megabytes, so every pattern runs in time
// linear in its input and never needs a backtracking stack that grows with a value: a pattern
// that runs out of matcher stack reports no match, and a secret would go through unmasked. Hence
// the possessive quantifiers and atomic groups (each placed only where giving characters back could
// never lead to a match, so they change no result) and quoted values written as runs of plain
// characters between escapes.
//
// The blanks around an equals sign or a colon, and after a scheme word, include every Unicode space
// separator (a no-break space pasted from a web page or a document), not only ASCII white space:
// a name followed by one must still have its value masked. An unquoted value or a credential still
// ends only at ASCII white space, so one with such a blank inside is masked whole; the blanks in
// front of one are therefore left free to give back (a lone such blank can be all the value).
const std::array<Replacement, 10> &plainTextRules()
{
    static const std::array<Replacement, 10> rules{{
        // Assignments: environment lines, query parameters, command-line settings. The name, the
        // equals sign and the blanks stay; the value, quoted or up to white space or an ampersand,
        // is masked. A match is tried only where a run of name characters begins: a later start
        // inside the same run ends its name at the same place, so it could match nothing more,
        // and each run is read once.
        {caseless(R"re((?<![A-Z0-9_-])((?>[A-Z0-9_-]*?(?:API[_-]?KEY|TOKEN|SECRET|PASSWORD))[A-Z0-9_-]*+[\s\p{Z}]*+=[\s\p{Z}]*))re"
                  R"re((?:"[^"\\]*+(?:\\.[^"\\]*+)*+"|'[^'\\]*+(?:\\.[^'\\]*+)*+'|[^\s&]++))re"),
         QStringLiteral("\\1<redacted>")},
        // JSON-like "key": "value" pairs in text that is not a whole JSON document. A value whose
        // closing quote never comes (a fragment cut off in a log line) is masked to the end of
        // its line rather than left in the open.
        {caseless(R"re(("(?:(?>[A-Z0-9_-]*?(?:api[_-]?key|token|secret|password))[A-Z0-9_-]*+|authorization|key)"[\s\p{Z}]*+:[\s\p{Z}]*+"))re"
                  R"re((?:[^"\\]*+(?:\\.[^"\\]*+)*+(")|[^\r\n]*+))re"),
         QStringLiteral("\\1<redacted>\\2")},
        // Authorization headers: the scheme word and the credential both go.
        {caseless(R"re((\b(?:authorization|proxy-authorization)[\s\p{Z}]*+:[\s\p{Z}]*+)(?:Basic|Bearer)[\s\p{Z}]+[^\s"'<>]+)re"),
         QStringLiteral("\\1<redacted>")},
        // Bearer credentials anywhere else.
        {caseless(R"re(\bBearer[\s\p{Z}]++[A-Za-z0-9._~+/=-]+)re"), QStringLiteral("Bearer <redacted>")},
        // Token shapes of outside services, each masked whole. Groq keys: "gsk_" then the key.
        {caseless(R"re(\bgsk_[A-Za-z0-9_-]{12,}\b)re"), redactedMarker},
        // OpenAI secret keys, and every longer prefix that begins the same way (OpenRouter's
        // "sk-or-", Anthropic's "sk-ant-", OpenAI's project keys "sk-proj-").
        {caseless(R"re(\bsk-[A-Za-z0-9_-]{12,}\b)re"), redactedMarker},
        // GitHub: classic tokens (ghp_, gho_, ghu_, ghs_, ghr_) and fine-grained personal tokens.
        {caseless(R"re(\b(?:gh[pousr]_[A-Za-z0-9]{20,}|github_pat_[A-Za-z0-9_]{20,})\b)re"), redactedMarker},
        // Slack: bot, user, app, refresh and session tokens.
        {caseless(R"re(\bxox[baprs]-[A-Za-z0-9-]{12,}\b)re"), redactedMarker},
        // Telegram bot tokens: the bot's number, a colon, the secret.
        {caseSensitive(R"re(\b\d{6,12}:[A-Za-z0-9_-]{20,}\b)re"), redactedMarker},
        // JSON Web Tokens: "eyJ" (base64url of '{"') opens the header. Once the header segment has
        // been read, a failed match cannot succeed from a later start inside that same segment
        // (each such start ends the segment at the same place), so (*SKIP) resumes the search
        // after it; otherwise a long run of "eyJ-eyJ-..." would be rescanned from each start.
        {caseSensitive(R"re(\beyJ[A-Za-z0-9_-]{10,}+(*SKIP)\.[A-Za-z0-9_-]{10,}+\.[A-Za-z0-9_-]{10,}\b)re"),
         redactedMarker},
    }};
    return rules;
}

// Whether any plain-text rule could match anywhere in the text: all of them as one alternation,
// searched once. When none matches, the rules (each running on the text the one before left
// unchanged) leave the text exactly as it is, so this only spares the ten separate passes over
// texts with nothing to mask, such as most chat messages read back from the store. Each rule
// appears here as written above, in a group with its own case setting, except the JSON Web Token
// rule, whose (*SKIP) in an alternation would also skip start positions where another rule could
// match: only the start it needs stands for it.
const QRegularExpression &anyPlainTextRule()
{
    static const QRegularExpression any = [] {
        QString alternation;
        const auto &rules = plainTextRules();
        for (std::size_t index = 0; index + 1 < rules.size(); ++index) {
            const QRegularExpression &rule = rules[index].pattern;
            Q_ASSERT(!rule.pattern().contains(QLatin1String("(*SKIP)")));
            const bool caseless = rule.patternOptions().testFlag(QRegularExpression::CaseInsensitiveOption);
            alternation += (caseless ? QLatin1String("(?i:") : QLatin1String("(?-i:")) + rule.pattern()
                + QLatin1String(")|");
        }
        // The JSON Web Token rule: the start it needs, bounded, so that a long run of "eyJ-eyJ-…"
        // is not read to its end from every start.
        Q_ASSERT(rules.back().pattern.pattern().startsWith(QLatin1String("\\beyJ")));
        alternation += QLatin1String(R"re((?-i:\beyJ[A-Za-z0-9_-]{10}))re");
        return compiled(alternation.toLatin1().constData(), QRegularExpression::NoPatternOption);
    }();
    return any;
}

// Matching is bounded by the regular-expression engine's work limit per search, which one search
// over the joined rules would reach sooner than the rules one by one: longer texts take the full way.
constexpr qsizetype longestTextForQuickCheck = 64 * 1024;

bool mayNeedRedaction(const QString &text)
{
    if (text.size() > longestTextForQuickCheck)
        return true;
    // A JSON document (whitespace or a byte-order mark before it allowed) goes the JSON way.
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0xFEFF))
            continue;
        if (c == u'{' || c == u'[')
            return true;
        break;
    }
    const QRegularExpression &anyRule = anyPlainTextRule();
    return !anyRule.isValid() || anyRule.match(text).hasMatch();
}

} // namespace

QString SecretRedactor::redactConfigText(const QString &text)
{
    if (!mayNeedRedaction(text))
        return text;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || (!document.isObject() && !document.isArray()))
        return redactPlainText(text);

    const QJsonValue masked = redactJSONValue(document.isObject() ? QJsonValue(document.object())
                                                                  : QJsonValue(document.array()));
    const QJsonDocument result = masked.isObject() ? QJsonDocument(masked.toObject())
                                                   : QJsonDocument(masked.toArray());
    return QString::fromUtf8(result.toJson(QJsonDocument::Indented));
}

QJsonValue SecretRedactor::redactJSONValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QJsonObject masked;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            masked.insert(it.key(), isSensitiveKey(it.key()) ? QJsonValue(redactedMarker) : redactJSONValue(it.value()));
        return masked;
    }
    case QJsonValue::Array: {
        QJsonArray masked;
        for (const QJsonValue &element : value.toArray())
            masked.append(redactJSONValue(element));
        return masked;
    }
    case QJsonValue::String:
        return redactPlainText(value.toString());
    default:
        return value;
    }
}

bool SecretRedactor::isSensitiveKey(const QString &key)
{
    // Keys are compared lower-cased, so only lower-case members can ever match exactly.
    static const QSet<QString> sensitiveKeys{
        QStringLiteral("api_key"), QStringLiteral("apikey"), QStringLiteral("authorization"),
        QStringLiteral("key"),     QStringLiteral("password"), QStringLiteral("secret"),
        QStringLiteral("token")};
    static const std::array<QLatin1String, 6> sensitiveParts{
        QLatin1String("token"),  QLatin1String("secret"),  QLatin1String("password"),
        QLatin1String("apikey"), QLatin1String("api_key"), QLatin1String("api-key")};

    const QString normalized = key.trimmed().toLower();
    if (sensitiveKeys.contains(normalized))
        return true;
    for (const QLatin1String part : sensitiveParts) {
        if (normalized.contains(part))
            return true;
    }
    return false;
}

QString SecretRedactor::redactPlainText(const QString &text)
{
    QString result = text;
    for (const Replacement &rule : plainTextRules())
        result.replace(rule.pattern, rule.replacement);
    return result;
}
