// The rules that classify, translate, repair and match model identifiers.
#include "models/ModelIdentifier.h"

#include <gtest/gtest.h>

// Each id goes through both functions, so the table also shows how they exclude each other: an id
// of a sign-in provider has no local key, and an "openrouter/" id is neither. An id with an
// unlisted prefix, such as "anthropic/claude-sonnet-5", is taken as a local key unchanged.
// Surrounding white space is removed before the prefix is looked at.
TEST(ModelIdentifier, ClassifiesAndTranslatesIdentifiers)
{
    const struct
    {
        const char *id;
        bool oauth;
        // Empty when the id names no local model, which includes "lmstudio/" with nothing after
        // it.
        const char *localKey;
    } cases[] = {
        {"lmstudio/qwen/qwen3-8b", false, "qwen/qwen3-8b"},
        {"lmstudio/", false, ""},
        {"openrouter/openai/gpt-5.4-mini", false, ""},
        {"openai-codex/gpt-5.4", true, ""},
        {"  openai-codex/gpt-5.4 \n", true, ""},
        {"openai/gpt-5.6-sol", true, ""},
        {"google-gemini-cli/gemini-3", true, ""},
        {"github-copilot/gpt-5", true, ""},
        {"anthropic/claude-sonnet-5", false, "anthropic/claude-sonnet-5"},
        {"  qwen3-8b ", false, "qwen3-8b"},
        {"OpenAI/gpt-5", false, "OpenAI/gpt-5"}, // prefixes are case-sensitive
        {"   ", false, ""},
    };
    for (const auto &testCase : cases) {
        const QString id = QString::fromUtf8(testCase.id);
        EXPECT_EQ(ModelIdentifier::isOAuthRuntimeModelID(id), testCase.oauth) << testCase.id;
        EXPECT_EQ(ModelIdentifier::localLMStudioModelID(id), QString::fromUtf8(testCase.localKey)) << testCase.id;
    }
}

TEST(ModelIdentifier, ReadableNamesAndLegacyRepairs)
{
    // The name comes from the last path component that is not empty, with "-" and "_" turned into
    // spaces and each word capitalised: "lmstudio/qwen/QWEN3_8B" gives "Qwen3 8b". A text of
    // slashes alone has no such component and comes back as it was.
    const std::pair<const char *, const char *> names[] = {
        {"openrouter/openai/gpt-5.4-mini", "Gpt 5.4 Mini"},
        {"lmstudio/qwen/QWEN3_8B", "Qwen3 8b"},
        {"qwen/qwen3-8b/", "Qwen3 8b"},
        {"", ""},
        {"///", "///"},
    };
    for (const auto &[id, name] : names)
        EXPECT_EQ(ModelIdentifier::readableModelName(QString::fromUtf8(id)), QString::fromUtf8(name)) << id;

    // The retired id is recognised in several spellings, whatever their case or surrounding
    // spaces. Other ids are trimmed but keep their case, and "kimi-k2.6" shows that the version
    // has to match too.
    const std::pair<const char *, const char *> repairs[] = {
        {"openrouter/moonshotai/kimi-k2.5", "openrouter/openai/gpt-5.4-mini"},
        {" MoonShot/Kimi-K2.5 ", "openrouter/openai/gpt-5.4-mini"},
        {"MOONSHOTAI/KIMI-K2.5", "openrouter/openai/gpt-5.4-mini"},
        {"  OpenRouter/Anthropic/Claude  ", "OpenRouter/Anthropic/Claude"},
        {"moonshotai/kimi-k2.6", "moonshotai/kimi-k2.6"},
    };
    for (const auto &[id, repaired] : repairs)
        EXPECT_EQ(ModelIdentifier::repairedLegacyCloudModelID(QString::fromUtf8(id)), QString::fromUtf8(repaired)) << id;
}

// The wanted id is trimmed and loses its "lmstudio/" prefix before the search. An exact match
// anywhere in the list wins, so "x" picks "x" over the earlier "ax"; failing that, the first
// reported id that ends with the wanted text is taken. The ending need not start at a slash ("a"
// matches "ba"), and case counts.
TEST(ModelIdentifier, LocalModelMatchPrefersTheExactIdOverAnEarlierSuffix)
{
    const struct
    {
        // May be empty once the prefix is gone. Every text ends with the empty one, so without a
        // rule of its own "lmstudio/" would match the reported "a".
        const char *wanted;
        QStringList reported;
        // Empty when no reported id matches.
        const char *match;
    } cases[] = {
        {" lmstudio/qwen3-8b \n", {QStringLiteral("qwen/qwen3-8b")}, "qwen/qwen3-8b"},
        {"lmstudio/", {QStringLiteral("a"), QString()}, ""},
        {"", {QString()}, ""},
        {"a", {QStringLiteral("ba")}, "ba"},
        {"x", {QStringLiteral("ax"), QStringLiteral("x")}, "x"},
        {"qwen3-8b", {QStringLiteral("Qwen3-8B")}, ""},
        {"qwen3-8b", {QStringLiteral("qwen3-8b-mlx")}, ""},
        {"qwen3-8b", {QStringLiteral("a/qwen3-8b"), QStringLiteral("b/qwen3-8b")}, "a/qwen3-8b"},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(ModelIdentifier::localModelMatch(QString::fromUtf8(testCase.wanted), testCase.reported),
                  QString::fromUtf8(testCase.match))
            << testCase.wanted;
}
