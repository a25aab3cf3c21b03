/*
 * Checks the search for the first parsable JSON in noisy text by comparing
 * InstallerEngine::firstJSONData with a slow, plain search written here. The table cases carry
 * expected results written by hand and are also run through the reference, which tests the
 * reference itself. The random and byte-by-byte texts then rely on the reference alone. Results
 * are compared through describe(), so a failure prints readable text. The last test covers
 * firstJSONObject, which accepts the find only if it is an object.
 */
#include "engine/InstallerEngine.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

#include <gtest/gtest.h>

#include <cctype>
#include <random>

namespace {

// The search in its plainest form, kept as the reference: from every opening bracket in order,
// match brackets outside strings until the first one closes, and keep the first candidate that
// parses.
std::optional<QByteArray> referenceFirstJSONData(const QString &text)
{
    // Scanning bytes is enough: brackets, quotes and backslashes are ASCII, and no byte of a
    // multi-byte UTF-8 character equals one of them.
    const QByteArray bytes = text.toUtf8();
    // Each bracket may cause another scan to the end, so the time can grow with the square of the
    // length. That is fine for short test texts.
    for (qsizetype start = 0; start < bytes.size(); ++start) {
        if (bytes[start] != '{' && bytes[start] != '[')
            continue;
        // The closers still owed, innermost last. For `{"a":[1]}` it goes from `}` to `}]`, back
        // to `}` and then empty. The first step always appends one and the scan ends when it is
        // empty, so back() has something to read.
        QByteArray expected;
        // Starts afresh for each opening bracket, so one quote can count differently for two
        // starts. In `{"x [1] ` the scan from `{` is inside a string that never ends, while the
        // scan from `[` sees no quote and finds `[1]`.
        bool inString = false;
        bool escaped = false;
        for (qsizetype i = start; i < bytes.size(); ++i) {
            const char byte = bytes[i];
            if (inString) {
                // An escape covers a single byte. After two backslashes the second is used up, so
                // a quote that follows does end the string.
                if (escaped)
                    escaped = false;
                else if (byte == '\\')
                    escaped = true;
                else if (byte == '"')
                    inString = false;
                continue;
            }
            if (byte == '"') {
                inString = true;
            } else if (byte == '{' || byte == '[') {
                expected.append(byte == '{' ? '}' : ']');
            } else if (byte == '}' || byte == ']') {
                // Gives up this start only. The outer loop goes on at the next byte, which may be
                // a bracket inside the stretch just scanned.
                if (byte != expected.back())
                    break;
                expected.chop(1);
                if (expected.isEmpty()) {
                    const QByteArray candidate = bytes.mid(start, i - start + 1);
                    QJsonParseError error;
                    QJsonDocument::fromJson(candidate, &error);
                    // Balanced brackets are not yet JSON. `{ foo: [1, 2] }` closes but does not
                    // parse, so the search moves on and returns the inner `[1, 2]`.
                    if (error.error == QJsonParseError::NoError)
                        return candidate;
                    break;
                }
            }
        }
    }
    return std::nullopt;
}

// The placeholder is not valid JSON, so it cannot be mistaken for something found.
QString describe(const std::optional<QByteArray> &found)
{
    return found ? QString::fromUtf8(*found) : QStringLiteral("<none>");
}

struct SearchCase
{
    const char *name;
    const char *text;
    const char *expected; // nullptr: nothing found
};

// Two rows are worth tracing. In `{ [1, 2} [3]` the scans from `{` and from the first `[` both
// stop at the same `}`, where `]` was due, which leaves `[3]`. In the last row the quote before
// `abc` runs on to the one before `ok`, so the outer scan treats the rest as a string and never
// closes. `[gw]` does not parse, and the scan from the second `{` reads its quotes the right way
// round.
const SearchCase searchCases[] = {
    {"empty text", "", nullptr},
    {"no brackets", "gateway is running\n", nullptr},
    {"bracketed tag before the object", "[gateway] ready {\"ok\":true,\"port\":18789}", R"({"ok":true,"port":18789})"},
    {"array alone", "[1,2]", "[1,2]"},
    {"closing brace inside a string", R"({"a":"}"})", R"({"a":"}"})"},
    {"escaped quote inside a string", R"(x {"a":"\"}"} y)", R"({"a":"\"}"})"},
    {"backslash outside a string is plain", R"(\{"a":1})", R"({"a":1})"},
    {"opens and never closes", "{\"a\": [1, 2", nullptr},
    {"stray brace that never closes, then the document",
     "retrying {attempt 2\n[gw] ready\n{\"ok\":true}\n[gw] done", R"({"ok":true})"},
    {"mismatched closer abandons that start only", "{ ] {\"a\":1}", R"({"a":1})"},
    {"bracket a never-closing scan read inside a string", "{\"x [1] \n", "[1]"},
    {"unparsable outer, parsable inner", "{ foo: [1, 2] }", "[1, 2]"},
    {"inner object of an unparsable object", R"({"a": {"b": 1} x})", R"({"b": 1})"},
    {"inner start fails where the outer scan mismatched", "{ [1, 2} [3]", "[3]"},
    {"trailing extra closer", R"({"a":1}})", R"({"a":1})"},
    {"multi-byte text before and inside", "[ü] {\"name\":\"Zoë\"}", "{\"name\":\"Zoë\"}"},
    {"Node object dump is not JSON, its array is", "event { type: 'tick', tags: [ 1, 2 ] }", "[ 1, 2 ]"},
    {"unpaired quote in a log line flips what is a string",
     "{ error: \"abc\n[gw] {\"ok\":1}\n", R"({"ok":1})"},
};

// GoogleTest finds this through the argument's namespace and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const SearchCase &c, std::ostream *out)
{
    *out << c.name;
}

class FirstJSONDataCases : public testing::TestWithParam<SearchCase>
{
};

TEST_P(FirstJSONDataCases, FindsTheFirstParsableCandidate)
{
    const SearchCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const std::optional<QByteArray> found = InstallerEngine::firstJSONData(text);
    const std::optional<QByteArray> expected =
        c.expected ? std::optional<QByteArray>(QByteArray(c.expected)) : std::nullopt;
    // Pins the hand-written result. The comparison after it alone would pass if both searches
    // shared a mistake.
    EXPECT_EQ(describe(found), describe(expected));
    EXPECT_EQ(describe(found), describe(referenceFirstJSONData(text))) << "differs from the reference search";
}

INSTANTIATE_TEST_SUITE_P(Table, FirstJSONDataCases, testing::ValuesIn(searchCases),
                         [](const testing::TestParamInfo<SearchCase> &info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and wants them unique. "array alone" becomes "array_alone",
                             // so two names that differ only in punctuation would clash.
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Texts made of the pieces that trouble a bracket scan, compared with the reference search.
TEST(FirstJSONData, AgreesWithTheReferenceSearchOnRandomTexts)
{
    // Several pieces are unbalanced on purpose. `["\"` opens an array and a string and escapes a
    // quote, so what follows decides whether either one closes.
    static const char *const pieces[] = {
        "{", "}", "[", "]", "\"", "\\", "a", " ", ":", ",", "1", "\n", "é", "😀",
        "{\"k\":1}", "[1,2]", "\"s\"", "null", "{}", "[]", "\"k\":", "[gw]", "\\\"", "[\"\\\"", "\"[", "\\[",
    };
    constexpr int pieceCount = int(sizeof(pieces) / sizeof(pieces[0]));
    // The seed is fixed and the standard defines this generator's output exactly, so a failing
    // text comes back on each run. Using `%` keeps that true, as the library's distributions may
    // differ between implementations.
    std::mt19937 random(20260906);
    for (int round = 0; round < 20000; ++round) {
        // Every tenth round draws up to 399 pieces, the others up to 39. A length of 0 gives the
        // empty text.
        const int length = int(random() % (round % 10 == 0 ? 400 : 40));
        QString text;
        for (int i = 0; i < length; ++i)
            text += QString::fromUtf8(pieces[random() % pieceCount]);
        ASSERT_EQ(describe(InstallerEngine::firstJSONData(text)), describe(referenceFirstJSONData(text)))
            << "text: " << text.toStdString();
    }
}

// Every byte right after an opening bracket, with endings that make the candidate valid or not:
// skipping the parser for candidates that cannot parse must never skip one that can.
TEST(FirstJSONData, AgreesWithTheReferenceSearchOnEveryByteAfterABracket)
{
    // Each ending completes some bytes and spoils others. `[`, `n` and `ull]` make `[null]`, while
    // `{`, a quote and `":1}` make `{"":1}`, a valid object with an empty key.
    static const char *const endings[] = {"]", "}", "1]", "5}", "\"a\"]", "\":1}", "x]", "ull]", " ]", "\t\"k\":1}"};
    // Stops at 127 because a higher byte on its own is not valid UTF-8 and would not survive the
    // conversion to QString.
    for (int byte = 1; byte < 128; ++byte) {
        for (const char opener : {'[', '{'}) {
            for (const char *ending : endings) {
                QByteArray bytes;
                bytes.append(opener).append(char(byte)).append(ending);
                const QString text = QString::fromUtf8(bytes);
                ASSERT_EQ(describe(InstallerEngine::firstJSONData(text)), describe(referenceFirstJSONData(text)))
                    << "text: " << bytes.toStdString();
            }
        }
    }
}

// Texts no table literal can hold: nesting at the parser's limit, and characters that become more
// or other bytes in UTF-8 (a lone surrogate among them) before and inside the document.
TEST(FirstJSONData, AgreesWithTheReferenceSearchOnNestingAndUnusualCharacters)
{
    const auto nested = [](int depth) {
        return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
    };
    const QString loneSurrogate(QChar(0xD800));
    // Qt's parser accepts 1024 levels, and that many openers and closers make 2048 bytes. At 1025
    // the outermost start is refused and the second bracket begins a document of 1024 levels. At
    // 3000 the first 1976 starts fail in the same way. In the `[1` row a comma is missing at each
    // outer level, so only the innermost `[1]` parses, which is 3 bytes.
    const struct
    {
        const char *name;
        QString text;
        // For the surrogate row the size is computed with the same toUtf8() conversion, so it does
        // not depend on which bytes replace the surrogate.
        qsizetype expectedSize; // -1: nothing found
    } cases[] = {
        {"nested as deep as the parser accepts", nested(1024), 2048},
        {"one level deeper: the inner document", nested(1025), 2048},
        {"far deeper", nested(3000), 2048},
        {"nested openers of which only the innermost parses",
         QStringLiteral("[1").repeated(2000) + QString(2000, QLatin1Char(']')), 3},
        {"lone surrogate and an emoji before and inside",
         loneSurrogate + QStringLiteral("[x] 😀 {\"a\":\"") + loneSurrogate + QStringLiteral("😀\"}"),
         (QStringLiteral("{\"a\":\"") + loneSurrogate + QStringLiteral("😀\"}")).toUtf8().size()},
    };
    for (const auto &c : cases) {
        const std::optional<QByteArray> found = InstallerEngine::firstJSONData(c.text);
        EXPECT_EQ(found ? found->size() : -1, c.expectedSize) << c.name;
        EXPECT_EQ(describe(found), describe(referenceFirstJSONData(c.text))) << c.name;
    }
}

TEST(FirstJSONObject, GivesTheObjectAndStopsAtAnArray)
{
    // `[gateway]` is balanced but is not JSON, so the search passes over it and reaches the object
    // on the next line.
    const std::optional<QJsonObject> object =
        InstallerEngine::firstJSONObject(QStringLiteral("[gateway] status\n{\"rpc\":{\"ok\":true}}\n"));
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->value(QStringLiteral("rpc")).toObject().value(QStringLiteral("ok")).toBool());

    EXPECT_FALSE(InstallerEngine::firstJSONObject(QStringLiteral("[1, 2]")));
    // The search does not go on past an array to a later object.
    EXPECT_FALSE(InstallerEngine::firstJSONObject(QStringLiteral("ids: [1] then {\"a\":1}")));
    // The brace never closes, so there is no candidate at all and the result is empty.
    EXPECT_FALSE(InstallerEngine::firstJSONObject(QStringLiteral("no json {here")));
}

} // namespace
