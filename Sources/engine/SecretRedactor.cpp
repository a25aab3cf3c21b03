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
// never lead to a match, so they change no result), quoted values written as runs of plain
// characters between escapes, and matches tried only where a run of name or scheme characters
// begins (a later start inside the same run ends it at the same place, so it could match nothing
// more, and each run is read once).
//
// The blanks around an equals sign or a colon, and after a scheme word, include every Unicode space
// separator (a no-break space pasted from a web page or a document), not only ASCII white space:
// a name followed by one must still have its value masked. An unquoted value or a credential still
// ends only at ASCII white space, so one with such a blank inside is masked whole; the blanks in
// front of one are therefore left free to give back (a lone such blank can be all the value).
//
// An unquoted value also ends where a quote, a comma, a closing brace or a semicolon does: the
// tool's own log lines are compact JSON, and what follows a masked value there must survive.
const std::array<Replacement, 14> &plainTextRules()
{
    static const std::array<Replacement, 14> rules{{
        // Assignments: environment lines, query parameters, command-line settings. The name, the
        // equals sign and the blanks stay; the value is masked: quoted, or up to white space, an
        // ampersand or a JSON delimiter (a stray opening quote of a value never closed goes too).
        {caseless(R"re((?<![A-Z0-9_-])((?>[A-Z0-9_-]*?(?:API[_-]?KEY|TOKEN|SECRET|PASSWORD|PASSPHRASE|PRIVATE[_-]?KEY|ENCRYPT[_-]?KEY))[A-Z0-9_-]*+[\s\p{Z}]*+=[\s\p{Z}]*))re"
                  R"re((?:"[^"\\]*+(?:\\.[^"\\]*+)*+"|'[^'\\]*+(?:\\.[^'\\]*+)*+'|["']?+[^\s&"',};]++))re"),
         QStringLiteral("\\1<redacted>")},
        // A bare `key` query parameter, the way Google's APIs take their key.
        {caseless(R"re(([?&]key=)[^\s&"',};]++)re"), QStringLiteral("\\1<redacted>")},
        // A password in a URL's user part (a proxy address, a git remote): the user and the host
        // stay. The password runs to the last "@" before the host, as URL parsers read it.
        {caseless(R"re((?<![a-z0-9+.-])([a-z][a-z0-9+.-]*+://[^\s/?#@:]*+:)[^\s/?#@][^\s/?#@]*+@(?:[^\s/?#@]*+@)*+)re"),
         QStringLiteral("\\1<redacted>@")},
        // JSON-like "key": "value" pairs in text that is not a whole JSON document. A value whose
        // closing quote never comes (a fragment cut off in a log line) is masked to the end of
        // its line rather than left in the open.
        {caseless(R"re(("(?:(?>[A-Z0-9_-]*?(?:api[_-]?key|token|secret|password|passphrase|private[_-]?key|encrypt[_-]?key))[A-Z0-9_-]*+|authorization|key)"[\s\p{Z}]*+:[\s\p{Z}]*+"))re"
                  R"re((?:[^"\\]*+(?:\\.[^"\\]*+)*+(")|[^\r\n]*+))re"),
         QStringLiteral("\\1<redacted>\\2")},
        // Unquoted keys, as a hand-written JSON5 configuration has them (`token: "…"`,
        // `botToken: '…'`) and as YAML-like output prints them: a name holding a secret word, then
        // a colon on the same line and a value, quoted or bare (not the bare word `key`, which
        // running text uses before a colon: "API key: missing"). The
        // quotes stay around the mask; a quoted value whose closing quote never comes is masked
        // to the end of its line. The name may be quoted too (JSON5 takes single quotes), with a
        // value the rule above does not take; one that opens an object or an array (`token: {`)
        // has no value of its own here. The blanks after the colon are free to give back, as for
        // assignments.
        {caseless(R"re((?<![A-Z0-9_$-])((['"]?+)(?:(?>[A-Z0-9_$-]*?(?:api[_-]?key|token|secret|password|passphrase|private[_-]?key|encrypt[_-]?key))[A-Z0-9_$-]*+)\2[\t\p{Z}]*+:[\t\p{Z}]*))re"
                  R"re((?:(")(?:[^"\\\r\n]*+(?:\\.[^"\\\r\n]*+)*+(")|[^\r\n]*+)|(')(?:[^'\\\r\n]*+(?:\\.[^'\\\r\n]*+)*+(')|[^\r\n]*+)|(?![{\[<])[^\s"',};\]]++))re"),
         QStringLiteral("\\1\\3\\5<redacted>\\4\\6")},
        // Authorization headers, whatever the scheme (Basic, Bearer, Digest, token, AWS4-HMAC-…):
        // the scheme word and the credential on the same line both go. The blanks before either
        // are free to give back, as for assignments.
        {caseless(R"re((\b(?:authorization|proxy-authorization)[\s\p{Z}]*+:[\s\p{Z}]*)[^\s"'<>]++(?:[\t\p{Z}]+[^\s"'<>]++)?+)re"),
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
        // Telegram bot tokens: the bot's number, a colon, the secret. In a Bot API address the
        // number follows "bot" directly (…/bot123456789:AA…/getUpdates), with no word boundary.
        {caseSensitive(R"re((?:\b|(?<=bot))\d{6,12}:[A-Za-z0-9_-]{20,}\b)re"), redactedMarker},
        // JSON Web Tokens: "eyJ" (base64url of '{"') opens the header. Once the header segment has
        // been read, a failed match cannot succeed from a later start inside that same segment
        // (each such start ends the segment at the same place), so (*SKIP) resumes the search
        // after it; otherwise a long run of "eyJ-eyJ-..." would be rescanned from each start.
        {caseSensitive(R"re(\beyJ[A-Za-z0-9_-]{10,}+(*SKIP)\.[A-Za-z0-9_-]{10,}+\.[A-Za-z0-9_-]{10,}\b)re"),
         redactedMarker},
        // Google API keys: "AIza" and 35 more characters.
        {caseSensitive(R"re(\bAIza[A-Za-z0-9_-]{35}\b)re"), redactedMarker},
    }};
    return rules;
}

// A value that YAML-like text puts on the lines after its key: `token:` with the value indented on
// the next line, or a block (`token: |`, `token: >-`) whose lines follow indented. Every following
// line indented deeper than the key is the value's and is masked, its indentation kept; blank lines
// inside stay. After a key with nothing behind it, lines that are themselves `name:` entries are a
// nested mapping whose own names the other rules judge. Runs before the line rules, which then mask
// the block indicator like any value.
QString redactedValueLines(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')))
        return text;
    static const QRegularExpression keyLine = caseless(
        R"re(^([\t ]*+)(?:-[\t ]++)?(['"]?+)(?>[A-Z0-9_$.-]*?(?:api[_-]?key|token|secret|password|passphrase|private[_-]?key|encrypt[_-]?key))[A-Z0-9_$.-]*+\2[\t ]*+:[\t ]*+([|>][0-9+-]{0,2})?[\t ]*+\r?$)re");
    static const QRegularExpression mappingEntry = caseSensitive(R"re(^[\t ]*+(['"]?+)[^\s:'"#-][^\s:'"]*+\1[\t ]*+:(?:[\t ]|\r?$))re");
    const auto indentOf = [](const QString &line) {
        qsizetype indent = 0;
        while (indent < line.size() && (line[indent] == u' ' || line[indent] == u'\t'))
            ++indent;
        return indent;
    };
    const auto blank = [&indentOf](const QString &line) {
        const qsizetype indent = indentOf(line);
        return indent == line.size() || (indent + 1 == line.size() && line[indent] == u'\r');
    };
    QStringList lines = text.split(QLatin1Char('\n'));
    bool changed = false;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (!lines[index].contains(QLatin1Char(':')))
            continue;
        const QRegularExpressionMatch key = keyLine.match(lines[index]);
        if (!key.hasMatch())
            continue;
        const qsizetype keyIndent = key.capturedLength(1);
        qsizetype next = index + 1;
        if (key.capturedLength(3) == 0) {
            qsizetype first = next;
            while (first < lines.size() && blank(lines[first]))
                ++first;
            if (first < lines.size() && mappingEntry.match(lines[first]).hasMatch())
                continue;
        }
        for (; next < lines.size(); ++next) {
            QString &line = lines[next];
            if (blank(line))
                continue;
            const qsizetype indent = indentOf(line);
            if (indent <= keyIndent)
                break;
            line = line.left(indent) + redactedMarker + (line.endsWith(u'\r') ? QStringLiteral("\r") : QString());
            changed = true;
        }
        index = next - 1;
    }
    return changed ? lines.join(QLatin1Char('\n')) : text;
}

// A quick, conservative answer to "could any rule above change this text?", so that texts with
// nothing to mask (most chat messages read back from the store) are not run through ten searches.
// It looks for what each rule cannot match without; when none of it is there, the rules (each
// running on the text the one before left unchanged) leave the text exactly as it is. Keep it in
// step with the rules: a rule that matches without one of these marks needs a mark of its own here.
//
// - assignments: "=" and a secret word ("key", "token", "secret", "password", "passphrase": every
//   name the rules take holds one, and so does a `key` query parameter); JSON-like pairs and
//   unquoted keys: a colon and a secret word; authorization headers and pairs: "authorization"
//   and a colon; "bearer"; a password in an address: "://" and "@";
// - token shapes: "gsk_", "sk-", "gh" with one of "pousr" and "_", "github_", "xox" with one of
//   "baprs" and "-", six digits before a colon, "eyJ" and "AIza" (case-sensitive);
// - a text that starts like a JSON document goes the JSON way.
//
// The caseless rules also match the two non-ASCII letters that fold to ASCII ones: the Kelvin sign
// (k) and the long s (s); the fold below maps them too.
namespace quickcheck {

char16_t folded(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return char16_t(u - u'A' + u'a');
    if (u == 0x212A)
        return u'k';
    if (u == 0x017F)
        return u's';
    return u;
}

// Whether the folded text from `start` on spells `word`.
bool spells(QStringView text, qsizetype start, QLatin1String word)
{
    if (start < 0 || start + word.size() > text.size())
        return false;
    for (qsizetype index = 0; index < word.size(); ++index) {
        if (folded(text[start + index]) != char16_t(word[index].unicode()))
            return false;
    }
    return true;
}

bool startsLikeJSONDocument(QStringView text)
{
    for (const QChar c : text) {
        // JSON's blanks and a byte-order mark; skipping more is only safer.
        if (c.unicode() <= 0x20 || c == QChar(0xFEFF))
            continue;
        return c == u'{' || c == u'[';
    }
    return false;
}

// The characters at which a mark is looked for: the punctuation the rules need, and one letter of
// each word, chosen rare in ordinary prose (the "k" of "key" and "token", the "c" of "secret",
// the "w" of "password", the second "h" of "passphrase", the "z" of "authorization" and of "AIza",
// the "b" of "bearer") and the "@" of an address's user part, in either case. Of the
// other characters only the Kelvin sign, a "k" to the caseless rules, needs a look.
constexpr std::array<bool, 128> markAnchors = [] {
    std::array<bool, 128> anchors{};
    for (const char c : {'=', ':', '_', '-', '@', 'J', 'k', 'K', 'c', 'C', 'w', 'W', 'h', 'H', 'z', 'Z', 'b', 'B'})
        anchors[std::size_t(c)] = true;
    return anchors;
}();

bool mayNeedRedaction(QStringView text)
{
    if (startsLikeJSONDocument(text))
        return true;
    bool equals = false, colon = false, secretWord = false, authorization = false;
    bool schemeSeparator = false, at = false;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t u = text[index].unicode();
        if (u >= 128 ? u != 0x212A : !markAnchors[u])
            continue;
        switch (folded(QChar(u))) {
        case u'=':
            equals = true;
            break;
        case u':': {
            colon = true;
            schemeSeparator = schemeSeparator || text.sliced(index).startsWith(QLatin1String("://"));
            qsizetype digits = 0; // any digits, not only ASCII ones: more is only safer
            while (digits < 6 && index - digits > 0 && text[index - digits - 1].isDigit())
                ++digits;
            if (digits == 6)
                return true;
            break;
        }
        case u'k':
            secretWord = secretWord || spells(text, index, QLatin1String("key"))
                || spells(text, index - 2, QLatin1String("token"));
            break;
        case u'c':
            secretWord = secretWord || spells(text, index - 2, QLatin1String("secret"));
            break;
        case u'w':
            secretWord = secretWord || spells(text, index - 4, QLatin1String("password"));
            break;
        case u'h':
            secretWord = secretWord || spells(text, index - 5, QLatin1String("passphrase"));
            break;
        case u'z':
            authorization = authorization || spells(text, index - 7, QLatin1String("authorization"));
            // "AIza" is case-sensitive
            if (u == u'z' && index >= 2 && text.sliced(index - 2).startsWith(QLatin1String("AIza")))
                return true;
            break;
        case u'@':
            at = true;
            break;
        case u'b':
            if (spells(text, index, QLatin1String("bearer")))
                return true;
            break;
        case u'_':
            if (spells(text, index - 3, QLatin1String("gsk_")) || spells(text, index - 6, QLatin1String("github_")))
                return true;
            if (spells(text, index - 3, QLatin1String("gh")) && index >= 1
                && QLatin1String("pousr").contains(QChar(folded(text[index - 1]))))
                return true;
            break;
        case u'-':
            if (spells(text, index - 2, QLatin1String("sk-")))
                return true;
            if (spells(text, index - 4, QLatin1String("xox")) && index >= 1
                && QLatin1String("baprs").contains(QChar(folded(text[index - 1]))))
                return true;
            break;
        case u'j': // "eyJ" is case-sensitive
            if (u == u'J' && index >= 2 && text[index - 2] == u'e' && text[index - 1] == u'y')
                return true;
            break;
        default:
            break;
        }
    }
    return (equals && secretWord) || (colon && (secretWord || authorization))
        || (schemeSeparator && at);
}

} // namespace quickcheck

} // namespace

QString SecretRedactor::redactConfigText(const QString &text)
{
    if (!quickcheck::mayNeedRedaction(text))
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

std::optional<QString> SecretRedactor::redactConfigFile(const QString &text)
{
    QStringView body(text);
    if (body.startsWith(QChar(0xFEFF)))
        body = body.sliced(1);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || (!document.isObject() && !document.isArray()))
        return std::nullopt;
    return redactConfigText(body.toString());
}

QString SecretRedactor::configLeftOutText()
{
    return QStringLiteral("Config left out: the file is not plain JSON (comments, unquoted keys or other JSON5 forms), "
                          "so its secrets could not be masked with certainty");
}

QJsonValue SecretRedactor::redactJSONValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        const bool oauthProfile = isOAuthProfile(object);
        QJsonObject masked;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const bool sensitive = isSensitiveKey(it.key()) || (oauthProfile && isOAuthCredentialKey(it.key()));
            masked.insert(it.key(), sensitive ? QJsonValue(redactedMarker) : redactJSONValue(it.value()));
        }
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
    // Besides API keys, tokens, secrets and passwords: the private keys, encryption keys and
    // passphrases that channels and TLS settings hold.
    static const std::array<QLatin1String, 12> sensitiveParts{
        QLatin1String("token"),       QLatin1String("secret"),      QLatin1String("password"),
        QLatin1String("apikey"),      QLatin1String("api_key"),     QLatin1String("api-key"),
        QLatin1String("privatekey"),  QLatin1String("private_key"), QLatin1String("private-key"),
        QLatin1String("encryptkey"),  QLatin1String("encrypt_key"), QLatin1String("passphrase")};

    const QString normalized = key.trimmed().toLower();
    if (sensitiveKeys.contains(normalized))
        return true;
    for (const QLatin1String part : sensitiveParts) {
        if (normalized.contains(part))
            return true;
    }
    return false;
}

bool SecretRedactor::isOAuthProfile(const QJsonObject &object)
{
    const QJsonValue type = object.value(QLatin1String("type"));
    return type.isString() && type.toString().trimmed().compare(QLatin1String("oauth"), Qt::CaseInsensitive) == 0;
}

bool SecretRedactor::isOAuthCredentialKey(const QString &key)
{
    // An OAuth sign-in keeps its access and refresh tokens under these plain names.
    const QString normalized = key.trimmed().toLower();
    return normalized == QLatin1String("access") || normalized == QLatin1String("refresh");
}

QString SecretRedactor::redactPlainText(const QString &text)
{
    QString result = redactedValueLines(text);
    for (const Replacement &rule : plainTextRules())
        result.replace(rule.pattern, rule.replacement);
    return result;
}
