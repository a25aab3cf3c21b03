// The chat's text rules: automatic titles, one-line clips, tool categories and the context gauge's
// texts.
#include "chat/ChatContextUsage.h"
#include "chat/ChatTextRules.h"
#include "chat/ChatToolVisibilityOption.h"

#include <gtest/gtest.h>

namespace {

// U+2026 is one character but three bytes in UTF-8, so a title cut at 34 letters comes to 35
// characters with it.
const QString ellipsis = QString(QChar(0x2026));

// A count of zero or less gives an empty string.
QString repeated(const QString &piece, int count)
{
    QString text;
    for (int index = 0; index < count; ++index)
        text += piece;
    return text;
}

} // namespace

// Two measures are at work. The ellipsis depends on the length in bytes: 34 letters pass
// unchanged, 40 are cut to 34. The cut itself counts characters, so 12 emoji, 48 bytes but only 24
// UTF-16 units, stay whole and still get the ellipsis. Blanks at the end count towards the length
// before they are trimmed: "hello" and 40 blanks are 45 bytes, which gives "hello" with an
// ellipsis.
TEST(ChatRules, AutomaticTitle)
{
    const QString emoji = QStringLiteral("😀");
    const struct
    {
        const char *what;
        QString text, title;
    } cases[] = {
        {"short question", QStringLiteral("How do I add Telegram?"), QStringLiteral("How do I add Telegram?")},
        {"exactly 34 bytes", repeated(QStringLiteral("a"), 34), repeated(QStringLiteral("a"), 34)},
        {"40 letters", repeated(QStringLiteral("a"), 40), repeated(QStringLiteral("a"), 34) + ellipsis},
        {"12 emoji are 48 bytes", repeated(emoji, 12), repeated(emoji, 12) + ellipsis},
        {"a word and 40 blanks", QStringLiteral("hello") + repeated(QStringLiteral(" "), 40), QStringLiteral("hello") + ellipsis},
        {"two lines", QStringLiteral("first\nsecond"), QStringLiteral("first second")},
        {"leading line breaks", QStringLiteral("\n\n  hi"), QStringLiteral("hi")},
        {"image only", QStringLiteral("Image attached"), QStringLiteral("Image attached")},
    };
    for (const auto &example : cases)
        EXPECT_EQ(ChatTextRules::automaticTitle(example.text), example.title) << example.what;
}

// Whatever follows "Discussion " counts as a placeholder, even words such as "about plans", while
// "New discussion" and "Main setup" must match in full and in case. An empty title is not a
// placeholder.
TEST(ChatRules, PlaceholderTitlesAndSpeakers)
{
    for (const char *title : {"Discussion 3", "Discussion about plans", "New discussion", "Main setup"})
        EXPECT_TRUE(ChatTextRules::isPlaceholderTitle(QString::fromUtf8(title))) << title;
    for (const char *title : {"My discussion", "new discussion", "Main setup 2", ""})
        EXPECT_FALSE(ChatTextRules::isPlaceholderTitle(QString::fromUtf8(title))) << title;
    EXPECT_EQ(ChatTextRules::speakerLabel(QStringLiteral("user")), QStringLiteral("You"));
    for (const char *role : {"assistant", "error"})
        EXPECT_EQ(ChatTextRules::speakerLabel(QString::fromUtf8(role)), QStringLiteral("OpenClaw"));
}

TEST(ChatRules, OneLineClips)
{
    // 400 characters in lines of 39 letters and a line feed.
    const QString text = repeated(repeated(QStringLiteral("x"), 39) + QLatin1Char('\n'), 10);
    // Each pair is the take and keep arguments; the 400 characters exceed every take, so the clip
    // must come out exactly keep long.
    for (const auto &[take, keep] : {std::pair{360, 180}, std::pair{280, 140}, std::pair{220, 110}}) {
        const QString clip = ChatTextRules::oneLineClip(text, take, keep);
        EXPECT_EQ(clip.size(), keep);
        EXPECT_FALSE(clip.contains(QLatin1Char('\n')));
        // Index 39 is where the first line feed stood: it turns into one blank and is not dropped,
        // so the later characters keep their places.
        EXPECT_EQ(clip.mid(39, 1), QStringLiteral(" "));
    }
    // Blanks and line feeds at both ends go, the inner line feed becomes a blank, and a text
    // shorter than keep is not padded.
    EXPECT_EQ(ChatTextRules::oneLineClip(QStringLiteral("  \n a\nb \n"), 360, 180), QStringLiteral("a b"));
}

// Categories are found by words inside the text, whatever their case and even within a longer
// word: "Ready" holds "read" and so means files. When several fit, the earlier category wins, as
// shell does over files for a file opened in a terminal. Only the first 8,000 characters count: "
// web" after 7,990 letters ends at 7,994 and is found, while words that start after 8,000 are not.
TEST(ChatRules, ToolCategories)
{
    const QString tail = repeated(QStringLiteral("z"), 8000);
    const struct
    {
        const char *what;
        QString role, text;
        std::optional<QString> metadata;
        const char *category; // nullptr: none
    } cases[] = {
        {"Ready contains read", QStringLiteral("assistant"), QStringLiteral("Ready"), std::nullopt, "files"},
        {"tool alone", QStringLiteral("assistant"), QStringLiteral("Used a tool."), std::nullopt, "shell"},
        {"terminal before file", QStringLiteral("assistant"), QStringLiteral("Opened the file in a terminal"), std::nullopt, "shell"},
        {"dollar and blank", QStringLiteral("assistant"), QStringLiteral("$ ls"), std::nullopt, "shell"},
        {"web inside website", QStringLiteral("assistant"), QStringLiteral("Look at the website"), std::nullopt, "browser"},
        {"upper case", QStringLiteral("assistant"), QStringLiteral("TELEGRAM is linked"), std::nullopt, "channels"},
        {"metadata counts", QStringLiteral("assistant"), QStringLiteral("Done."), QStringLiteral("memory notice"), "memory"},
        {"plain words", QStringLiteral("assistant"), QStringLiteral("Hello there, all good."), std::nullopt, nullptr},
        {"words after 8,000 characters", QStringLiteral("assistant"), tail + QStringLiteral(" terminal file"), std::nullopt, nullptr},
        {"words within 8,000 characters", QStringLiteral("assistant"), tail.left(7990) + QStringLiteral(" web"), std::nullopt, "browser"},
    };
    for (const auto &example : cases) {
        ChatMessage message = ChatMessage::make(example.role, example.text, example.metadata);
        const std::optional<qsizetype> index = ChatToolVisibilityOption::categoryIndex(message);
        // A row without a category must give no index, and the loop moves on before the index is
        // dereferenced below.
        if (!example.category) {
            EXPECT_FALSE(index) << example.what;
            continue;
        }
        ASSERT_TRUE(index) << example.what;
        EXPECT_EQ(ChatToolVisibilityOption::all().at(*index).id, QString::fromUtf8(example.category)) << example.what;
    }
    QStringList ids;
    for (const ChatToolVisibilityOption &option : ChatToolVisibilityOption::all())
        ids.append(option.id);
    // The order is part of the rule, since categoryIndex() returns a position in this list.
    EXPECT_EQ(ids, QStringLiteral("shell,files,browser,channels,memory").split(QLatin1Char(',')));
}

TEST(ChatRules, ContextGaugeTexts)
{
    // Below 100,000 one decimal is shown and rounded, so 32,768 gives 32.8k and 99,999 gives
    // 100.0k. From there up to a million the thousands are whole and cut, not rounded: 999,999
    // stays 999k.
    const struct
    {
        qint64 count;
        const char *text;
    } counts[] = {{0, "0"},          {950, "950"},        {16000, "16.0k"},    {32768, "32.8k"},
                  {99999, "100.0k"}, {400000, "400k"},    {999999, "999k"},    {1000000, "1.0M"}};
    for (const auto &example : counts)
        EXPECT_EQ(ChatContextUsage::compactTokenCount(example.count), QString::fromUtf8(example.text)) << example.count;

    // 32,768 of 400,000 is 8.19 per cent, shown as 8. The extra parentheses keep the macro from
    // splitting its arguments at the comma in the braces.
    EXPECT_EQ((ChatContextUsage{32768, 400000}.label()), QStringLiteral("8% context used  32.8k / 400k"));
    EXPECT_EQ((ChatContextUsage{20000, 16000}.percent()), 100); // 125 %
    // A limit of zero gives 0 per cent instead of a division by zero.
    EXPECT_EQ((ChatContextUsage{5, 0}.percent()), 0);
    EXPECT_EQ((ChatContextUsage{1, 200}.percent()), 1); // half a per cent rounds away from zero
    // Four bytes make a token and a started token counts whole: 9 bytes are 2.25 tokens, so 3.
    EXPECT_EQ(ChatContextUsage::tokensForBytes(0), 0);
    EXPECT_EQ(ChatContextUsage::tokensForBytes(1), 1);
    EXPECT_EQ(ChatContextUsage::tokensForBytes(8), 2);
    EXPECT_EQ(ChatContextUsage::tokensForBytes(9), 3);
}
