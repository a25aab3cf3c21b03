#include "engine/SecretRedactor.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <vector>

namespace {

QJsonDocument parsed(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document;
}

struct PlainCase
{
    const char *name;
    const char *text;
    const char *expected;
};

const PlainCase plainCases[] = {
    {"empty text", "", ""},
    {"nothing secret", "[gateway] listening on ws://127.0.0.1:18789", "[gateway] listening on ws://127.0.0.1:18789"},
    // Assignments keep the name, the equals sign and the blanks.
    {"export with a single-quoted value with blanks", "export OPENAI_API_KEY='sk-abc def ghi'",
     "export OPENAI_API_KEY=<redacted>"},
    {"env line keeps its name although the key has a known shape",
     "OPENROUTER_API_KEY=sk-or-v1-0123456789abcdef0123", "OPENROUTER_API_KEY=<redacted>"},
    {"query string keeps the parameters after the ampersand", "GET /v1/models?token=abc123&page=2 200",
     "GET /v1/models?token=<redacted>&page=2 200"},
    {"double-quoted value with an escaped quote, blanks around the equals sign",
     R"(SECRET = "a \"b\" c" tail)", "SECRET = <redacted> tail"},
    {"command-line setting after leading hyphens", "openclaw onboard --gateway-password=hunter2 --yes",
     "openclaw onboard --gateway-password=<redacted> --yes"},
    {"name without a secret word is left alone", "keyboard=us layout=qwerty", "keyboard=us layout=qwerty"},
    // Blanks pasted from a web page or a document: no-break and ideographic spaces.
    {"no-break space before the equals sign", "OPENAI_API_KEY\u00A0= sk-x rest", "OPENAI_API_KEY\u00A0= <redacted> rest"},
    {"no-break spaces around a JSON-like colon", "{\"apiKey\"\u00A0:\u00A0\"lm-studio\"", "{\"apiKey\"\u00A0:\u00A0\"<redacted>\""},
    {"no-break space in an authorization header", "Authorization:\u00A0Basic\u00A0dXNlcjpwYXNz",
     "Authorization:\u00A0<redacted>"},
    {"ideographic space after Bearer", "sent Bearer\u3000abc.def", "sent Bearer <redacted>"},
    // JSON-like pairs in text that is not a whole document.
    {"key and value pair in a log line", R"(config: {"apiKey": "lm-studio", "port": 1234)",
     R"(config: {"apiKey": "<redacted>", "port": 1234)"},
    {"escaped quote inside the value", R"("gatewayToken":"a\"b" rest)", R"("gatewayToken":"<redacted>" rest)"},
    {"Authorization as a JSON-like key", R"(headers {"Authorization": "Basic dXNlcjpwYXNz"})",
     R"(headers {"Authorization": "<redacted>"})"},
    // A cut fragment: the value's closing quote never comes. Masked to the end of its line.
    {"cut fragment at the end of the text", R"(2026-09-06 [gateway] loaded {"apiKey": "lmstudio-local-abc123)",
     R"(2026-09-06 [gateway] loaded {"apiKey": "<redacted>)"},
    {"cut fragment followed by more lines",
     "[gateway] {\"password\": \"correct horse battery\n[gateway] restarting\n",
     "[gateway] {\"password\": \"<redacted>\n[gateway] restarting\n"},
    {"cut fragment ending in a backslash before the line break", "{\"secret\": \"abc\\\nnext line",
     "{\"secret\": \"<redacted>\nnext line"},
    // Headers and bearer credentials.
    {"authorization header in a curl line", R"(curl -H "Authorization: Bearer abc.def-ghi" https://x)",
     R"(curl -H "Authorization: <redacted>" https://x)"},
    {"proxy authorization with basic", "Proxy-Authorization: Basic dXNlcjpwYXNz",
     "Proxy-Authorization: <redacted>"},
    {"bearer with a dotted credential anywhere", "sent bearer eyJhbG.payload.sig to the gateway",
     "sent Bearer <redacted> to the gateway"},
    // Token shapes in running text.
    {"Groq key", "using gsk_abcdefghijklmnopqrstuv now", "using <redacted> now"},
    {"OpenAI project key", "key sk-proj-AbCdEf012345_6789-xyz, then", "key <redacted>, then"},
    {"OpenRouter key", "key sk-or-v1-0123456789abcdef0123.", "key <redacted>."},
    {"GitHub classic token", "ghp_0123456789abcdefghijABCDEFGHIJ012345", "<redacted>"},
    {"GitHub fine-grained token", "github_pat_11ABCDEFG0123456789_abcdefghijklmnopqrstuvwxyz", "<redacted>"},
    {"Slack bot token", "slack xoxb-1234567890-0987654321-AbCdEfGhIjKl ok", "slack <redacted> ok"},
    {"Telegram bot token", "bot 123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw set", "bot <redacted> set"},
    {"JSON web token", "jwt eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0",
     "jwt <redacted>"},
    {"short or glued prefixes are not keys", "sk-short task-0123456789abcdefgh ghp_short",
     "sk-short task-0123456789abcdefgh ghp_short"},
    {"Telegram shape needs six digits or more", "id 12345:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw",
     "id 12345:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw"},
    // Secrets as they appear in addresses, headers and the tool's own compact JSON log lines.
    {"Telegram token inside a Bot API address",
     "GET https://api.telegram.org/bot123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw/getUpdates 409",
     "GET https://api.telegram.org/bot<redacted>/getUpdates 409"},
    {"password in a proxy address", "HTTPS_PROXY=http://alice:s3cr:et@proxy:8080 curl",
     "HTTPS_PROXY=http://alice:<redacted>@proxy:8080 curl"},
    {"password holding an at sign in a git remote", "fetch https://bob:p@ss@github.com/x.git failed",
     "fetch https://bob:<redacted>@github.com/x.git failed"},
    {"addresses without a password keep everything", "ws://127.0.0.1:18789/x?y=1 and https://bob@host:22/",
     "ws://127.0.0.1:18789/x?y=1 and https://bob@host:22/"},
    {"Google key as a query parameter",
     "POST https://generativelanguage.googleapis.com/v1/models?key=AIzaSyA1234567890abcdefghijklmnopqrstuv&alt=sse",
     "POST https://generativelanguage.googleapis.com/v1/models?key=<redacted>&alt=sse"},
    {"Google key in running text", "gemini key AIzaSyA1234567890abcdefghijklmnopqrstuv set",
     "gemini key <redacted> set"},
    {"monkey is not a key parameter", "monkey=banana&donkey=1", "monkey=banana&donkey=1"},
    {"authorization header with another scheme", "> Authorization: token ghx_notashape1234\r\n> Accept: */*",
     "> Authorization: <redacted>\r\n> Accept: */*"},
    {"authorization header with a digest", "Proxy-Authorization: Digest username=alice, realm=x",
     "Proxy-Authorization: <redacted> realm=x"},
    {"authorization header with a bare credential", "Authorization: abc123def", "Authorization: <redacted>"},
    {"assignment inside the compact JSON lines of a log file",
     "{\"0\":\"env TOKEN=abc123\",\"1\":\"next\",\"_meta\":{\"logLevelName\":\"INFO\"}}\n{\"0\":\"ok\"}\n",
     "{\"0\":\"env TOKEN=<redacted>\",\"1\":\"next\",\"_meta\":{\"logLevelName\":\"INFO\"}}\n{\"0\":\"ok\"}\n"},
    {"unquoted value ends at a comma, a brace or a semicolon", "a SECRET=x1,b=2; PASSWORD=y2}; c=3",
     "a SECRET=<redacted>,b=2; PASSWORD=<redacted>}; c=3"},
    {"a value whose quote never closes is still masked", "export TOKEN=\"abc def", "export TOKEN=<redacted> def"},
    {"private keys and passphrases as assignments and pairs",
     R"(NOSTR_PRIVATE_KEY=nsec1abc GPG_PASSPHRASE=open {"privateKey": "nsec1x", "encryptKey": "k"})",
     R"(NOSTR_PRIVATE_KEY=<redacted> GPG_PASSPHRASE=<redacted> {"privateKey": "<redacted>", "encryptKey": "<redacted>"})"},
    // Unquoted keys, the way a hand-written JSON5 configuration and YAML-like output have them.
    {"JSON5 channel block with unquoted keys and comments",
     "channels: {\n  // my bot\n  discord: { token: \"MTA5.Gx7.abc\", enabled: true },\n"
     "  mattermost: { botToken: 'mm-tok', baseUrl: \"https://chat.example\" },\n},",
     "channels: {\n  // my bot\n  discord: { token: \"<redacted>\", enabled: true },\n"
     "  mattermost: { botToken: '<redacted>', baseUrl: \"https://chat.example\" },\n},"},
    {"bare hex value, a quoted name with a single-quoted value, a dotted path",
     "auth: { token: 9f86d081884c7d65, mode: token }, 'apiKey': 'k1', gateway.auth.password: pw",
     "auth: { token: <redacted>, mode: token }, 'apiKey': '<redacted>', gateway.auth.password: <redacted>"},
    {"a quoted value that never closes is masked to the end of its line", "appToken: \"xapp-1-A\nnext: 1",
     "appToken: \"<redacted>\nnext: 1"},
    {"a name that opens an object, and running text, keep their words",
     "tokens: { max: 5 } and the API key: missing", "tokens: { max: 5 } and the API key: missing"},
    {"a value on the line after its key, the key's indentation ending it",
     "gateway:\n  token:\n    9f86d081884c7d65\n  port: 18789", "gateway:\n  token:\n    <redacted>\n  port: 18789"},
    {"literal and folded blocks, blank lines inside kept",
     "auth:\n  password: |\n    line one\n\n    line two\n  privateKey: >-\n    MIIEvQ\n    AAB\nmode: local",
     "auth:\n  password: <redacted>\n    <redacted>\n\n    <redacted>\n  privateKey: <redacted>\n    <redacted>\n    <redacted>\nmode: local"},
    {"a list item's key", "- apiKey:\n    k-123\n- name: x", "- apiKey:\n    <redacted>\n- name: x"},
    {"a nested mapping under a key with no value keeps its entries to their own rules",
     "tokens:\n  input: 120\n  output: 30\n  secret: s1", "tokens:\n  input: 120\n  output: 30\n  secret: <redacted>"},
    // Each alone, with no other mark of a secret in the text.
    {"a passphrase alone", "GPG_PASSPHRASE=open sesame", "GPG_PASSPHRASE=<redacted> sesame"},
    {"a passphrase pair alone", R"(log {"passphrase": "pp"})", R"(log {"passphrase": "<redacted>"})"},
    {"a password in an address alone", "fetch https://bob:pw@host/repo", "fetch https://bob:<redacted>@host/repo"},
};

void PrintTo(const PlainCase &c, std::ostream *out)
{
    *out << c.name;
}

class SecretRedactorPlainText : public testing::TestWithParam<PlainCase>
{
};

TEST_P(SecretRedactorPlainText, MasksSecretsAndKeepsTheRest)
{
    const PlainCase &c = GetParam();
    EXPECT_EQ(SecretRedactor::redactConfigText(QString::fromUtf8(c.text)).toStdString(), std::string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, SecretRedactorPlainText, testing::ValuesIn(plainCases),
                         [](const testing::TestParamInfo<PlainCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(SecretRedactor, RealOpenClawConfigurationComesBackIndentedSortedAndMasked)
{
    const QString config = QStringLiteral(R"({
  "meta": { "lastTouchedVersion": "2026.9.6" },
  "gateway": {
    "port": 18789, "mode": "local", "bind": "loopback",
    "auth": { "mode": "token", "token": "6f1d0c9e8b7a65432f10e9d8c7b6a5f4e3d2c1b0a9f8e7d6" },
    "controlUi": { "allowedOrigins": ["http://127.0.0.1:18789"] }
  },
  "env": { "OPENROUTER_API_KEY": "sk-or-v1-0123456789abcdef0123456789abcdef" },
  "models": {
    "providers": {
      "lmstudio": { "baseUrl": "http://127.0.0.1:1234/v1", "apiKey": "lm-studio", "api": "openai-completions",
                    "models": [{ "id": "qwen3-8b", "contextWindow": 32768, "maxTokens": 8192 }] }
    }
  },
  "agents": { "defaults": { "model": { "primary": "lmstudio/qwen3-8b" }, "workspace": "~/.openclaw/workspace" } },
  "channels": { "telegram": { "enabled": true, "botToken": "123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw" } }
})");
    const QString redacted = SecretRedactor::redactConfigText(config);

    EXPECT_FALSE(redacted.contains(QStringLiteral("6f1d0c9e")));
    EXPECT_FALSE(redacted.contains(QStringLiteral("sk-or-v1")));
    EXPECT_FALSE(redacted.contains(QStringLiteral("AAHdqTcv")));
    EXPECT_FALSE(redacted.contains(QStringLiteral("lm-studio")));

    QJsonObject expected = parsed(config).object();
    QJsonObject gateway = expected[QStringLiteral("gateway")].toObject();
    QJsonObject auth = gateway[QStringLiteral("auth")].toObject();
    auth[QStringLiteral("token")] = QStringLiteral("<redacted>");
    gateway[QStringLiteral("auth")] = auth;
    expected[QStringLiteral("gateway")] = gateway;
    expected[QStringLiteral("env")] = QJsonObject{{QStringLiteral("OPENROUTER_API_KEY"), QStringLiteral("<redacted>")}};
    QJsonObject models = expected[QStringLiteral("models")].toObject();
    QJsonObject providers = models[QStringLiteral("providers")].toObject();
    QJsonObject lmstudio = providers[QStringLiteral("lmstudio")].toObject();
    lmstudio[QStringLiteral("apiKey")] = QStringLiteral("<redacted>");
    QJsonArray modelList = lmstudio[QStringLiteral("models")].toArray();
    QJsonObject model = modelList[0].toObject();
    model[QStringLiteral("maxTokens")] = QStringLiteral("<redacted>"); // key matched by its substring
    modelList[0] = model;
    lmstudio[QStringLiteral("models")] = modelList;
    providers[QStringLiteral("lmstudio")] = lmstudio;
    models[QStringLiteral("providers")] = providers;
    expected[QStringLiteral("models")] = models;
    QJsonObject channels = expected[QStringLiteral("channels")].toObject();
    QJsonObject telegram = channels[QStringLiteral("telegram")].toObject();
    telegram[QStringLiteral("botToken")] = QStringLiteral("<redacted>");
    channels[QStringLiteral("telegram")] = telegram;
    expected[QStringLiteral("channels")] = channels;

    EXPECT_EQ(parsed(redacted).object(), expected);
    // The platform writer's layout: indented by four blanks, keys in sorted order.
    EXPECT_EQ(redacted, QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Indented)));
    EXPECT_TRUE(redacted.startsWith(QStringLiteral("{\n    \"agents\": {\n")));
    EXPECT_TRUE(redacted.contains(QStringLiteral("\"port\": 18789")));
}

TEST(SecretRedactor, AConfigurationFileIsMaskedOnlyWhenItReadsAsJSON)
{
    const QString json = QStringLiteral("\uFEFF{\"gateway\": {\"auth\": {\"token\": \"9f86d081884c7d65\"}}}");
    const auto masked = SecretRedactor::redactConfigFile(json);
    ASSERT_TRUE(masked.has_value());
    EXPECT_FALSE(masked->contains(QStringLiteral("9f86d081884c7d65")));
    EXPECT_TRUE(masked->contains(QStringLiteral("\"token\": \"<redacted>\"")));

    // Hand-written JSON5 the way the tool's documentation shows it; and files that are no
    // configuration at all.
    for (const char *text : {"{\n  // gateway\n  gateway: { auth: { token: \"9f86d081884c7d65\" } },\n}\n",
                             "{\"channels\": {\"discord\": {\"token\": \"x\",},},}", "", "\"token\"", "token=x"})
        EXPECT_FALSE(SecretRedactor::redactConfigFile(QString::fromUtf8(text)).has_value()) << text;
}

TEST(SecretRedactor, SensitiveKeysMaskAnyValueAndAreMatchedBySubstring)
{
    const QString text = QStringLiteral(R"({
        "token": {"nested": "x"}, "password": [1, 2], "secret": 5, "apiKey": null, "api-key-id": true,
        "tokenBudget": 10, "secretName": "n", " Key ": "k", "Authorization": "Basic abc",
        "privateKey": "pk-1", "private_key": "pk-2", "encryptKey": "ek", "passphrase": "pp",
        "access": "not an OAuth entry", "keyboard": "us", "count": 3, "enabled": false, "note": null
    })");
    const QJsonObject result = parsed(SecretRedactor::redactConfigText(text)).object();
    const QJsonValue masked(QStringLiteral("<redacted>"));
    for (const char *key : {"token", "password", "secret", "apiKey", "api-key-id", "tokenBudget", "secretName",
                            " Key ", "Authorization", "privateKey", "private_key", "encryptKey", "passphrase"})
        EXPECT_EQ(result.value(QString::fromLatin1(key)), masked) << key;
    EXPECT_EQ(result.value(QStringLiteral("access")), QJsonValue(QStringLiteral("not an OAuth entry")));
    EXPECT_EQ(result.value(QStringLiteral("keyboard")), QJsonValue(QStringLiteral("us")));
    EXPECT_EQ(result.value(QStringLiteral("count")), QJsonValue(3));
    EXPECT_EQ(result.value(QStringLiteral("enabled")), QJsonValue(false));
    EXPECT_TRUE(result.value(QStringLiteral("note")).isNull());
}

TEST(SecretRedactor, OAuthProfilesHaveTheirAccessAndRefreshTokensMasked)
{
    // The tool's credential store: an OAuth sign-in keeps its tokens under "access" and "refresh".
    const QJsonObject result = parsed(SecretRedactor::redactConfigText(QStringLiteral(R"({"profiles": {
        "openai-codex:default": {"type": "oauth", "provider": "openai-codex", "access": "eyJhbGciOi.x.y",
                                 "refresh": "rt_abc", "expires": 1789000000000, "accountId": "acct_1"},
        "anthropic:default": {"type": "api_key", "provider": "anthropic", "access": "read-only"}}})")))
                                   .object()
                                   .value(QLatin1String("profiles"))
                                   .toObject();
    const QJsonObject oauth = result.value(QLatin1String("openai-codex:default")).toObject();
    EXPECT_EQ(oauth.value(QLatin1String("access")), QJsonValue(QStringLiteral("<redacted>")));
    EXPECT_EQ(oauth.value(QLatin1String("refresh")), QJsonValue(QStringLiteral("<redacted>")));
    EXPECT_EQ(oauth.value(QLatin1String("expires")), QJsonValue(1789000000000.0));
    EXPECT_EQ(oauth.value(QLatin1String("accountId")), QJsonValue(QStringLiteral("acct_1")));
    EXPECT_EQ(result.value(QLatin1String("anthropic:default")).toObject().value(QLatin1String("access")),
              QJsonValue(QStringLiteral("read-only")));
}

TEST(SecretRedactor, StringsInsideJSONPassThroughThePlainTextRules)
{
    const QJsonObject object = parsed(SecretRedactor::redactConfigText(QStringLiteral(
        R"({"request": {"headers": ["Authorization: Bearer abc.def"], "cmd": "export GH_TOKEN=ghp_x y"}})")))
                                   .object();
    const QJsonObject request = object[QStringLiteral("request")].toObject();
    EXPECT_EQ(request[QStringLiteral("headers")].toArray(), QJsonArray{QStringLiteral("Authorization: <redacted>")});
    EXPECT_EQ(request[QStringLiteral("cmd")].toString(), QStringLiteral("export GH_TOKEN=<redacted> y"));

    const QString array = SecretRedactor::redactConfigText(
        QStringLiteral(R"(["OPENAI_API_KEY=sk-abcdefghijklmnop", "plain", "use sk-abcdefghijklmnop"])"));
    EXPECT_EQ(array, QStringLiteral("[\n    \"OPENAI_API_KEY=<redacted>\",\n    \"plain\",\n    \"use <redacted>\"\n]\n"));
}

TEST(SecretRedactor, TopLevelScalarsAndBrokenJSONAreHandledAsPlainText)
{
    // A bare JSON string is not a document: it keeps its layout and only the plain rules apply.
    EXPECT_EQ(SecretRedactor::redactConfigText(QStringLiteral("\"sk-abcdefghijklmnopqrst\"")),
              QStringLiteral("\"<redacted>\""));
    EXPECT_EQ(SecretRedactor::redactConfigText(QStringLiteral("{\"token\": \"abc\",}")),
              QStringLiteral("{\"token\": \"<redacted>\",}"));
}

// The same rules in their plainest form, without the care that keeps them linear on large texts:
// the reference for what the rules mask on small ones.
QString referenceRedactPlainText(const QString &text)
{
    struct Rule
    {
        QRegularExpression pattern;
        QString replacement;
    };
    const auto caseless = [](const char *pattern) {
        return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
    };
    const auto exact = [](const char *pattern) { return QRegularExpression(QString::fromLatin1(pattern)); };
    const QString marker = QStringLiteral("<redacted>");
    static const std::vector<Rule> rules{
        {caseless(R"re((\b[A-Z0-9_-]*(?:API[_-]?KEY|TOKEN|SECRET|PASSWORD|PASSPHRASE|PRIVATE[_-]?KEY|ENCRYPT[_-]?KEY)[A-Z0-9_-]*[\s\p{Z}]*=[\s\p{Z}]*)(?:"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'|["']?[^\s&"',};]+))re"),
         QStringLiteral("\\1<redacted>")},
        {caseless(R"re(([?&]key=)[^\s&"',};]+)re"), QStringLiteral("\\1<redacted>")},
        {caseless(R"re((?<![a-z0-9+.-])([a-z][a-z0-9+.-]*://[^\s/?#@:]*:)[^\s/?#@][^\s/?#]*@)re"),
         QStringLiteral("\\1<redacted>@")},
        // With the cut-off value masked to the end of its line.
        {caseless(R"re(("(?:[A-Z0-9_-]*(?:api[_-]?key|token|secret|password|passphrase|private[_-]?key|encrypt[_-]?key)[A-Z0-9_-]*|authorization|key)"[\s\p{Z}]*:[\s\p{Z}]*")(?:(?:\\.|[^"\\])*(")|[^\r\n]*))re"),
         QStringLiteral("\\1<redacted>\\2")},
        {caseless(R"re((?<![A-Z0-9_$-])((['"]?)[A-Z0-9_$-]*(?:api[_-]?key|token|secret|password|passphrase|private[_-]?key|encrypt[_-]?key)[A-Z0-9_$-]*\2[\t\p{Z}]*:[\t\p{Z}]*))re"
                  R"re((?:(")(?:(?:\\.|[^"\\\r\n])*(")|[^\r\n]*)|(')(?:(?:\\.|[^'\\\r\n])*(')|[^\r\n]*)|(?![{\[<])[^\s"',};\]]+))re"),
         QStringLiteral("\\1\\3\\5<redacted>\\4\\6")},
        {caseless(R"re((\b(?:authorization|proxy-authorization)[\s\p{Z}]*:[\s\p{Z}]*)[^\s"'<>]+(?:[\t\p{Z}]+[^\s"'<>]+)?)re"),
         QStringLiteral("\\1<redacted>")},
        {caseless(R"re(\bBearer[\s\p{Z}]+[A-Za-z0-9._~+/=-]+)re"), QStringLiteral("Bearer <redacted>")},
        {caseless(R"re(\bgsk_[A-Za-z0-9_-]{12,}\b)re"), marker},
        {caseless(R"re(\bsk-[A-Za-z0-9_-]{12,}\b)re"), marker},
        {caseless(R"re(\b(?:gh[pousr]_[A-Za-z0-9]{20,}|github_pat_[A-Za-z0-9_]{20,})\b)re"), marker},
        {caseless(R"re(\bxox[baprs]-[A-Za-z0-9-]{12,}\b)re"), marker},
        {exact(R"re((?:\b|(?<=bot))\d{6,12}:[A-Za-z0-9_-]{20,}\b)re"), marker},
        {exact(R"re(\beyJ[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}\b)re"), marker},
        {exact(R"re(\bAIza[A-Za-z0-9_-]{35}\b)re"), marker},
    };
    // A value on the lines after its key: every deeper-indented line after a key with no value (not
    // a nested `name:` mapping) or with a block indicator.
    static const QRegularExpression keyLine = caseless(
        R"re(^([\t ]*)(?:-[\t ]+)?(['"]?)[A-Z0-9_$.-]*(?:api[_-]?key|token|secret|password|passphrase|private[_-]?key|encrypt[_-]?key)[A-Z0-9_$.-]*\2[\t ]*:[\t ]*([|>][0-9+-]{0,2})?[\t ]*\r?$)re");
    static const QRegularExpression nested = exact(R"re(^[\t ]*(['"]?)[^\s:'"#-][^\s:'"]*\1[\t ]*:([\t ]|\r?$))re");
    static const QRegularExpression blankLine = exact(R"re(^[\t ]*\r?$)re");
    static const QRegularExpression indentation = exact(R"re(^[\t ]*)re");
    QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch key = keyLine.match(lines[i]);
        if (!key.hasMatch())
            continue;
        int j = i + 1;
        while (j < lines.size() && blankLine.match(lines[j]).hasMatch())
            ++j;
        if (key.captured(3).isEmpty() && j < lines.size() && nested.match(lines[j]).hasMatch())
            continue;
        for (j = i + 1; j < lines.size(); ++j) {
            if (blankLine.match(lines[j]).hasMatch())
                continue;
            const QString indent = indentation.match(lines[j]).captured();
            if (indent.size() <= key.captured(1).size())
                break;
            lines[j] = indent + marker + (lines[j].endsWith(QLatin1Char('\r')) ? QStringLiteral("\r") : QString());
        }
        i = j - 1;
    }
    QString result = lines.join(QLatin1Char('\n'));
    for (const Rule &rule : rules)
        result.replace(rule.pattern, rule.replacement);
    return result;
}

TEST(SecretRedactor, AgreesWithThePlainestFormOfTheRulesOnRandomTexts)
{
    static const char *const pieces[] = {
        "TOKEN", "api_key", "API-KEY", "Secret", "password", "=", "=", " ", " ", "\t", "\n", "\"", "'", "\\",
        "&", "-", "_", "a", "Z", "9", ":", ".", "<", ">", "{", "}", "é", "\u212A", "\u00A0", "\u3000", "key", "\"key\"",
        "\"apiKey\"", "authorization", "Proxy-Authorization", "Bearer", "Basic", "sk-", "gsk_", "ghp_",
        "github_pat_", "xoxb-", "eyJ", "123456789", "abcdefghij", "0123456789ab", "x_TOKEN",
        "bot", "http://", "a+b.c-d://", "@", "/", "?", "#", "?key=", "&", ",", ";", "AIza", "PRIVATE_KEY",
        "passphrase", "\"privateKey\"", "Digest", "botToken", "$", "[", "]", "\r", "|",
    };
    constexpr int pieceCount = int(sizeof(pieces) / sizeof(pieces[0]));
    std::mt19937 random(20260906);
    for (int round = 0; round < 20000; ++round) {
        QString text = QStringLiteral("log "); // never a whole JSON document
        const int length = int(random() % 30);
        for (int i = 0; i < length; ++i)
            text += QString::fromUtf8(pieces[random() % pieceCount]);
        ASSERT_EQ(SecretRedactor::redactConfigText(text), referenceRedactPlainText(text)) << text.toStdString();
    }
}

// Values of several megabytes: a matcher that needed stack in proportion to a value would give
// up on it (from some tens of kilobytes on) and report no match, and that secret and every later
// one would go through unmasked.
TEST(SecretRedactor, MasksValuesOfSeveralMegabytes)
{
    const QString plain = QString(QLatin1Char('a')).repeated(3'000'000);
    const QString escaped = QString(QStringLiteral("\\x")).repeated(1'500'000);
    struct Case
    {
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("TOKEN=\"") + plain + QStringLiteral("\"\nexport SECRET=hunter2"),
         QStringLiteral("TOKEN=<redacted>\nexport SECRET=<redacted>")},
        {QStringLiteral("TOKEN='") + escaped + QStringLiteral("' tail"), QStringLiteral("TOKEN=<redacted> tail")},
        {QStringLiteral("log \"apiKey\": \"") + escaped + QStringLiteral("\" tail"),
         QStringLiteral("log \"apiKey\": \"<redacted>\" tail")},
        {QStringLiteral("log \"apiKey\": \"") + plain, QStringLiteral("log \"apiKey\": \"<redacted>")},
        {QStringLiteral("x sk-") + plain + QStringLiteral(" y"), QStringLiteral("x <redacted> y")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SecretRedactor::redactConfigText(c.text), c.expected) << c.text.left(20).toStdString();
}

} // namespace
