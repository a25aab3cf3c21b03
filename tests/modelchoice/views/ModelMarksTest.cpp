// The marks of local models: the family table, badge and fit colours and the shown name; and the
// advisor's rows: badges, detail, action and when a row cannot be pressed.
#include "modelchoice/views/LocalModelAdvisorModel.h"
#include "modelchoice/views/ModelMarks.h"

#include <gtest/gtest.h>

namespace {

using Style = ModelMarks::ModelFamilyMarkStyle;

// Fields are given in declaration order. A null symbol becomes an empty optional rather than an
// empty string, so the whole-value comparison also fails when a family that should have no symbol
// gets one.
Style style(const char *title, const char *subtitle, const char *foreground, double opacity, const char *symbol)
{
    return {QString::fromUtf8(title), QString::fromUtf8(subtitle), QString::fromUtf8(foreground), opacity,
            symbol ? std::optional<QString>(QString::fromUtf8(symbol)) : std::nullopt};
}

TEST(ModelMarksTest, EachFamilyHasItsMarkAndAnyOtherTheGenericOne)
{
    const Style generic = style("AI", "Model", "accent", 0.14, nullptr);
    // The first five rows fix the matching rule: "Google" and "google" give the same mark, so case
    // is ignored, while "googleish" gets the generic mark, so a family that merely starts with a
    // known name does not match. An empty family is generic too.
    const struct
    {
        const char *family;
        Style expected;
        // The point size is asked of the mark itself, not stored in the expected style. In these
        // rows a title of one or two characters, such as "G" or "NV", gives 13 and a title of
        // four, such as "Qwen" or "Z.ai", gives 9.
        int titlePoints;
    } cases[] = {
        {"Google", style("G", "Gemma", "blue", 0.14, nullptr), 13},
        {"google", style("G", "Gemma", "blue", 0.14, nullptr), 13},
        {"googleish", generic, 13},
        {"", generic, 13},
        {"QWEN", style("Qwen", "AI", "purple", 0.16, nullptr), 9},
        {"nvidia", style("NV", "NVIDIA", "green", 0.15, "eye.fill"), 13},
        {"zai", style("Z.ai", "GLM", "gray", 0.14, nullptr), 9},
        {"deepseek", style("DS", "DeepSeek", "teal", 0.14, "sparkles"), 13},
        {"meta", style("Meta", "Llama", "indigo", 0.14, "infinity"), 9},
    };
    for (const auto &entry : cases) {
        const Style mark = ModelMarks::familyMarkStyle(QString::fromUtf8(entry.family));
        EXPECT_EQ(mark, entry.expected) << entry.family;
        EXPECT_EQ(mark.titlePoints(), entry.titlePoints) << entry.family;
    }
}

TEST(ModelMarksTest, BadgeAndFitColours)
{
    // "slow new" contains both words and must come out orange, so slow is decided before new.
    // "SLOW" shows that case is ignored, and a badge without a special word, even an empty one,
    // falls back to the accent colour.
    const struct
    {
        const char *badge;
        const char *colour;
    } badges[] = {{"slow new", "orange"}, {"SLOW", "orange"},    {"New", "purple"},
                  {"High Performance", "purple"}, {"Fast", "accent"}, {"", "accent"}};
    for (const auto &entry : badges)
        EXPECT_EQ(ModelMarks::installModelBadgeColor(QString::fromUtf8(entry.badge)), QString::fromUtf8(entry.colour)) << entry.badge;

    EXPECT_EQ(ModelMarks::localModelFitColor(LocalModelFit::Great), QStringLiteral("green"));
    EXPECT_EQ(ModelMarks::localModelFitColor(LocalModelFit::Good), QStringLiteral("blue"));
    EXPECT_EQ(ModelMarks::localModelFitColor(LocalModelFit::Tight), QStringLiteral("orange"));
    EXPECT_EQ(ModelMarks::localModelFitColor(LocalModelFit::TooLarge), QStringLiteral("red"));
    EXPECT_EQ(ModelMarks::localModelFitColor(LocalModelFit::Unsupported), QStringLiteral("red"));
}

TEST(ModelMarksTest, TheShownNameReadsGGUFForTheQuantization)
{
    EXPECT_EQ(ModelMarks::installModelDisplayName(QStringLiteral("Qwen 3.5 9B Q4_K_M")), QStringLiteral("Qwen 3.5 9B GGUF"));
    // The token that opens the name stays, while the one that follows a space is replaced.
    // Replacing every occurrence would therefore fail here.
    EXPECT_EQ(ModelMarks::installModelDisplayName(QStringLiteral("Q4_K_M Model Q4_K_M x")), QStringLiteral("Q4_K_M Model GGUF x"));
    EXPECT_EQ(ModelMarks::installModelDisplayName(QStringLiteral("Gemma 3 12B")), QStringLiteral("Gemma 3 12B"));
}

// Everything but the fit is fixed, so a difference between two rows below comes from the fit or
// from the rank and flags passed to Model::row.
LocalModelAdvisorModel::Recommendation recommendation(LocalModelFit fit)
{
    LocalModelAdvisorModel::Recommendation made;
    made.model.name = QStringLiteral("Qwen 3.5 9B Q4_K_M");
    made.model.summary = QStringLiteral("Best balance for agents and coding");
    made.model.fileSizeGB = 5.3;
    made.match.fit = fit;
    made.match.score = 91;
    made.match.targetContextK = 8;
    return made;
}

TEST(ModelMarksTest, AdvisorRowsCarryTheirBadgesActionAndRefusals)
{
    using Model = LocalModelAdvisorModel;
    // After the recommendation come the rank, whether the model is installed, and whether an apply
    // or a download is running. Rank 1 puts "Best match" in front of the fit badge.
    const Model::Row best = Model::row(recommendation(LocalModelFit::Great), 1, false, false);
    EXPECT_EQ(best.badges, (QStringList{QStringLiteral("Best match"), QStringLiteral("Great fit")}));
    EXPECT_EQ(best.badgeColors, (QStringList{QStringLiteral("green"), QStringLiteral("green")}));
    // The score 91 becomes "91% match" and targetContextK 8 becomes "8K working context", both
    // joined to the summary by middle dots.
    EXPECT_EQ(best.detail, QStringLiteral("Best balance for agents and coding · 91% match · 8K working context"));
    EXPECT_EQ(best.action, QStringLiteral("Download 5.3 GB"));
    EXPECT_TRUE(best.enabled);
    EXPECT_FALSE(best.actionMuted);

    const Model::Row installed = Model::row(recommendation(LocalModelFit::Good), 2, true, false);
    // At rank 2 there is no "Best match", so the fit badge moves to the front, and being installed
    // adds a last badge and turns the download into "Use".
    EXPECT_EQ(installed.badges, (QStringList{QStringLiteral("Fits"), QStringLiteral("Installed")}));
    EXPECT_EQ(installed.badgeColors, (QStringList{QStringLiteral("blue"), QStringLiteral("blue")}));
    EXPECT_EQ(installed.action, QStringLiteral("Use"));

    // Too large or unsupported: shown, muted, not pressable; rank 1 still the best match.
    for (LocalModelFit fit : {LocalModelFit::TooLarge, LocalModelFit::Unsupported}) {
        // The model is passed as installed on purpose: a fit that rules it out must win over
        // "Use".
        const Model::Row refused = Model::row(recommendation(fit), 1, true, false);
        EXPECT_EQ(refused.badges.first(), QStringLiteral("Best match"));
        // Index 1 is the fit's colour, because "Best match" holds index 0 at rank 1. With value()
        // a missing entry reads as an empty string and fails the comparison instead of going out
        // of range.
        EXPECT_EQ(refused.badgeColors.value(1), QStringLiteral("red"));
        EXPECT_FALSE(refused.enabled);
        EXPECT_TRUE(refused.actionMuted);
    }
    // While an apply or a download runs, no row can be pressed.
    EXPECT_FALSE(Model::row(recommendation(LocalModelFit::Great), 3, false, true).enabled);
    // Disabled and muted are separate states: a running task blocks the press but leaves the
    // action's look alone, whereas an unsuitable fit changes both.
    EXPECT_FALSE(Model::row(recommendation(LocalModelFit::Great), 3, false, true).actionMuted);
}

} // namespace
