// The views name only what this system has: where macOS says Terminal, Finder or Homebrew, a Linux
// user reads what really opens or is offered there.
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtQuick/QQuickItem>

#include <gtest/gtest.h>

namespace {

// Every text on view below `item`.
void shownTexts(QQuickItem *item, QStringList &texts)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->inherits("QQuickText") || child->inherits("QQuickTextEdit"))
            texts.append(child->property("text").toString());
        shownTexts(child, texts);
    }
}

struct WordsCase
{
    const char *page;       // a gallery page
    const char *item;       // an item on it
    const char *property;   // its property that holds the text
    const char *linuxText;  // what it says here
};

const WordsCase wordsCases[] = {
    {"SkillsScreenEmpty", "skillsSubtitle", "text",
     "Browse OpenClaw skills, test readiness, and install ClawHub skills without opening a terminal window."},
    {"OAuthSignInNotConnected", "startLoginStep", "detail",
     "Quillmere opens a terminal window and runs the OpenClaw OAuth login command."},
    {"HomebrewRequired", "homebrewMessage", "text",
     "This computer does not have a supported Node.js runtime (OpenClaw needs Node 24.16+ or 26.1+). Quillmere can "
     "install Node 26 with npm for you alone, in its own folder. The system's Node is not changed and no administrator "
     "password is needed."},
    {"CronJobEditorNew", "editorSubtitle", "text", "Create a scheduled OpenClaw task without opening a terminal window."},
    {"RecoverySheetsGallery", "pluginReviewGuide", "text",
     "Step 1: review the exact plugin version and capabilities in OpenClaw's prompt in a terminal window. Quillmere "
     "briefly stops its selected Gateway so Doctor can acquire maintenance ownership, then restores and verifies it even "
     "if you decline. Step 2 stays locked until review succeeds. Quillmere never accepts capabilities for you."},
    {"RecoverySheetsGallery", "reviewButton", "text", "1. Review in a Terminal Window"},
};

TEST(SystemWordsViewsTest, TheViewsNameWhatOpensOnThisSystem)
{
#ifdef Q_OS_MACOS
    GTEST_SKIP() << "macOS has Terminal, Finder and Homebrew";
#endif
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    // The applications by name ("a Terminal Window" in a title is any terminal's).
    static const QRegularExpression macOSOnly(QStringLiteral("\\b(Terminal(?! Window)|Finder|Homebrew)\\b"));
    for (const WordsCase &c : wordsCases) {
        SCOPED_TRACE(c.page);
        QFile page(QStringLiteral(QUILLMERE_GALLERY_DIR "/") + QLatin1String(c.page) + QStringLiteral(".qml"));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        QQuickItem *view = harness.show(page.readAll());
        ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(viewtest::itemText(view, QString::fromLatin1(c.item), c.property), QString::fromUtf8(c.linuxText));
        QStringList texts;
        shownTexts(view, texts);
        for (const QString &text : texts)
            EXPECT_FALSE(macOSOnly.match(text).hasMatch()) << text.toStdString();
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
