// The slug rule every model name passes before it reaches LM Studio's command line.
#include "models/LocalModelCatalogService.h"

#include <gtest/gtest.h>

namespace {

struct SlugCase
{
    QString value;
    bool withoutQuantization;
    bool withQuantization;
};

TEST(SlugRule, AcceptsSlugPathsAndRefusesAnythingAShellOrPathCouldMisread)
{
    const QString longest = QString(196, QLatin1Char('a')) + QStringLiteral("/b-c"); // 200 bytes
    const SlugCase cases[] = {
        {QStringLiteral("qwen/qwen3.8-27b"), true, true},
        {QStringLiteral("lmstudio-community/Qwen3.8-27B-GGUF@Q4_K_M"), false, true},
        {QStringLiteral("a_b/c.d-e/F9"), true, true},
        {QStringLiteral("model"), true, true},
        {longest, true, true},
        {longest + QLatin1Char('d'), false, false}, // 201 bytes
        // A multi-byte character counts by its UTF-8 bytes, and is no slug character anyway.
        {QString(199, QLatin1Char('a')) + QChar(0x00e9), false, false},
        {QString(), false, false},
        {QStringLiteral("qwen//qwen3"), false, false},
        {QStringLiteral("/qwen/qwen3"), false, false},
        {QStringLiteral("qwen/qwen3/"), false, false},
        {QStringLiteral("qwen/.hidden"), false, false},
        {QStringLiteral("./qwen"), false, false},
        {QStringLiteral("qwen/../etc"), false, false},
        {QStringLiteral("_qwen/qwen3"), false, false},
        {QStringLiteral("qwen/qwen3@q4@q8"), false, false},
        {QStringLiteral("@q4"), false, false},
        {QStringLiteral("qwen/qwen3@"), false, false},
        {QStringLiteral("qwen/qwen3@.q4"), false, false},
        {QStringLiteral(" qwen/qwen3"), false, false},
        {QStringLiteral("qwen/qwen3\n"), false, false},
        {QStringLiteral("a\n/b"), false, false},     // a line break at the end of a component
        {QStringLiteral("a/b\nc@q4"), false, false}, // and inside one
        {QStringLiteral("qwen/qwen 3"), false, false},
        {QStringLiteral("qwen/qwen3'; rm -rf ~"), false, false},
        {QStringLiteral("qwen/$(id)"), false, false},
    };
    for (const SlugCase &row : cases) {
        EXPECT_EQ(LocalModelCatalogService::isValidSlugPath(row.value, false), row.withoutQuantization)
            << row.value.toStdString();
        EXPECT_EQ(LocalModelCatalogService::isValidSlugPath(row.value, true), row.withQuantization)
            << row.value.toStdString();
    }
}

} // namespace
