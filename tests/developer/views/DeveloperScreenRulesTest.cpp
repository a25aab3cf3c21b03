// The developer screen's rules as tables: the status bar, the side column, the composer, the
// bubbles, the Git panel and the tool panels.
#include "developer/views/DeveloperScreenRules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace developer_screen_rules_test {

using Rules = DeveloperScreenRules;

// Builds a status that is a repository on the given branch with as many numbered changes as asked
// for, so a table row can state its case in one call. Remote address and slug stay unset. The case
// without a repository uses a plain DeveloperGitStatus instead.
DeveloperGitStatus repository(const QString &branch, int changes)
{
    DeveloperGitStatus git;
    git.isRepository = true;
    git.branch = branch;
    for (int index = 0; index < changes; ++index)
        git.changedFiles << u"M file%1.js"_s.arg(index);
    return git;
}

TEST(DeveloperScreenRules, StatusItemsFollowTheRepositoryAndThePreview)
{
    const struct
    {
        const char *name;
        DeveloperGitStatus git;
        bool running;
        // Each item is label, value, symbol and tint, in that order. Without a repository the
        // values are "Connect GitHub" and "Not tracked"; a repository whose branch is empty reads
        // "Repository", and "Clean" needs zero changes.
        Rules::StatusItem sourceControl, changes, preview;
    } cases[] = {
        {"no repository", DeveloperGitStatus{}, false,
         {u"Source control"_s, u"Connect GitHub"_s, u"arrow.triangle.branch"_s, u"orange"_s},
         {u"Changes"_s, u"Not tracked"_s, u"circle.dashed"_s, u"orange"_s},
         {u"Preview"_s, u"Stopped"_s, u"stop.circle"_s, u"muted"_s}},
        {"clean branch, running", repository(u"main"_s, 0), true,
         {u"Source control"_s, u"main"_s, u"arrow.triangle.branch"_s, u"green"_s},
         {u"Changes"_s, u"Clean"_s, u"checkmark.circle.fill"_s, u"green"_s},
         {u"Preview"_s, u"Running"_s, u"play.circle.fill"_s, u"green"_s}},
        {"empty branch, one change", repository(QString(), 1), false,
         {u"Source control"_s, u"Repository"_s, u"arrow.triangle.branch"_s, u"green"_s},
         {u"Changes"_s, u"1 files"_s, u"circle.dashed"_s, u"orange"_s},
         {u"Preview"_s, u"Stopped"_s, u"stop.circle"_s, u"muted"_s}},
        {"three changes", repository(u"feature/x"_s, 3), false,
         {u"Source control"_s, u"feature/x"_s, u"arrow.triangle.branch"_s, u"green"_s},
         {u"Changes"_s, u"3 files"_s, u"circle.dashed"_s, u"orange"_s},
         {u"Preview"_s, u"Stopped"_s, u"stop.circle"_s, u"muted"_s}},
    };
    for (const auto &c : cases) {
        const QList<Rules::StatusItem> items = Rules::statusItems(u"My App"_s, c.git, c.running);
        // Must stop the test on failure, since the four items are read by position below. The
        // order is part of the contract: the screen model acts on the same positions, with 0 for
        // the workspace and 3 for the preview.
        ASSERT_EQ(items.size(), 4) << c.name;
        EXPECT_EQ(items[0], (Rules::StatusItem{u"Workspace"_s, u"My App"_s, u"folder.fill"_s, u"accent"_s})) << c.name;
        EXPECT_EQ(items[1], c.sourceControl) << c.name;
        EXPECT_EQ(items[2], c.changes) << c.name;
        EXPECT_EQ(items[3], c.preview) << c.name;
    }
}

TEST(DeveloperScreenRules, SideColumnMapsEveryIdExactly)
{
    // Ids match exactly. An empty id, "Files" or "Logs" counts as unknown and shows the preview,
    // and "Logs" is not a secondary tab either. The secondary ones are database, deploy and logs.
    const struct
    {
        const char *tab;
        const char *content;
        bool secondary;
        const char *trailing;
    } cases[] = {
        {"preview", "preview", false, "preview"}, {"files", "files", false, ""},
        {"github", "github", false, "github"},    {"database", "database", true, ""},
        {"deploy", "deploy", true, ""},           {"logs", "logs", true, ""},
        {"", "preview", false, ""},               {"Files", "preview", false, ""},
        {"Logs", "preview", false, ""},
    };
    for (const auto &c : cases) {
        const QString tab = QString::fromLatin1(c.tab);
        EXPECT_EQ(Rules::tabContent(tab), QLatin1String(c.content)) << c.tab;
        EXPECT_EQ(Rules::developerSecondaryTabIsActive(tab), c.secondary) << c.tab;
        // The trailing buttons follow the raw id and not the content it falls back to. "Files"
        // therefore shows the preview's content but has no trailing buttons, while "preview" has
        // both.
        EXPECT_EQ(Rules::trailingControls(tab), QLatin1String(c.trailing)) << c.tab;
    }
}

TEST(DeveloperScreenRules, IconButtonTooltipsFallBackToTheSymbol)
{
    // Four symbols have a text of their own. Any other comes back unchanged, and so does
    // "Paperclip", because upper and lower case count as different.
    const struct
    {
        const char *symbol;
        const char *tooltip;
    } cases[] = {{"paperclip", "Attach file"},
                 {"clipboard", "Paste image"},
                 {"terminal", "Prepare project checks"},
                 {"photo", "Attach image"},
                 {"arrow.clockwise", "arrow.clockwise"},
                 {"Paperclip", "Paperclip"}};
    for (const auto &c : cases)
        EXPECT_EQ(Rules::iconButtonTooltip(QString::fromLatin1(c.symbol)), QLatin1String(c.tooltip)) << c.symbol;
}

TEST(DeveloperScreenRules, SendIsEnabledByAnyRawContentAndNamesTheModel)
{
    // Any one of three things enables the button: a turn being sent, which it then stops, any
    // text, or any image path. Nothing is trimmed here, so blanks count.
    const struct
    {
        bool sending;
        const char *input;
        const char *image;
        bool enabled;
        bool showsImage;
    } cases[] = {
        {false, "", "", false, false},
        {false, "   ", "", true, false},         // blanks enable; the pipeline sends nothing
        {false, "", "/tmp/shot.png", true, true}, // an image alone is sent
        {false, "", "  \n", true, false},         // a blank path shows no preview
        {true, "", "", true, false},              // Stop
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Rules::sendEnabled(c.sending, QString::fromLatin1(c.input), QString::fromLatin1(c.image)), c.enabled)
            << c.input << "|" << c.image;
        // Showing the picture is stricter than enabling the button: the path "  \n" enables
        // sending but is blank once trimmed, so no picture appears.
        EXPECT_EQ(Rules::showsImage(QString::fromLatin1(c.image)), c.showsImage) << c.image;
    }
    // A chosen model is named by its id, and the second argument is used only when that id is
    // empty.
    EXPECT_EQ(Rules::sendTooltip(u"openai/gpt-5.4-mini"_s, u"Claude"_s), u"Send with openai/gpt-5.4-mini"_s);
    EXPECT_EQ(Rules::sendTooltip(QString(), u"Claude Sonnet"_s), u"Send with Claude Sonnet"_s);
    EXPECT_TRUE(Rules::statusIsIdle(u"Ready"_s));
    // Idle is the exact word "Ready". A small first letter or a blank at the end already makes it
    // a status of its own.
    EXPECT_FALSE(Rules::statusIsIdle(u"ready"_s));
    EXPECT_FALSE(Rules::statusIsIdle(u"Ready "_s));
}

TEST(DeveloperScreenRules, BubblesByExactRole)
{
    // A made-up key in the form the redaction looks for, so that a changed text can be told from
    // an unchanged one.
    const QString secret = u"key sk-or-v1-0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"_s;
    const struct
    {
        const char *role;
        Rules::BubbleStyle style;
        bool showsModel;
        // Says whether the text must come out changed. Only the exact role "user" keeps its text
        // as typed and hides the model; "User" is treated like a reply, which redacts it and shows
        // the model.
        bool redacted;
    } cases[] = {
        {"user", {u"user"_s, u"You"_s, u"accent"_s}, false, false},
        {"error", {u"error"_s, u"Error"_s, u"red"_s}, true, true},
        {"assistant", {u"agent"_s, u"OpenClaw"_s, u"muted"_s}, true, true},
        {"User", {u"agent"_s, u"OpenClaw"_s, u"muted"_s}, true, true},
    };
    for (const auto &c : cases) {
        const QString role = QString::fromLatin1(c.role);
        EXPECT_EQ(Rules::bubbleStyle(role), c.style) << c.role;
        EXPECT_EQ(Rules::bubbleModelName(role, u"  GPT-5.4  "_s), c.showsModel ? u"GPT-5.4"_s : QString()) << c.role;
        // Compares two truths: the text equals the original exactly when the row says it is not
        // redacted. What the key is replaced with stays open.
        EXPECT_EQ(Rules::bubbleText(role, secret) == secret, !c.redacted) << c.role;
    }
    // A name that is blank after trimming is the same as none, even for a role that shows its
    // model.
    EXPECT_EQ(Rules::bubbleModelName(u"assistant"_s, u"   "_s), QString());
}

TEST(DeveloperScreenRules, GitPanelTexts)
{
    // One status is filled step by step, which shows the order of preference: a hint without a
    // repository, nothing while no remote is known, then the address, and the short name over the
    // address once both are there.
    DeveloperGitStatus git;
    EXPECT_EQ(Rules::gitSubtitle(git), u"Connect GitHub, clone a repository, or create one for this workspace."_s);
    git.isRepository = true;
    EXPECT_EQ(Rules::gitSubtitle(git), QString());
    git.remoteURL = u"https://git.example.com/me/app.git"_s;
    EXPECT_EQ(Rules::gitSubtitle(git), git.remoteURL);
    git.repoSlug = u"me/app"_s;
    EXPECT_EQ(Rules::gitSubtitle(git), u"me/app"_s);

    // The first argument blocks cloning whatever the text is. The second is trimmed before it is
    // checked, so three blanks are nothing to clone, while " me/app " is enough.
    EXPECT_FALSE(Rules::cloneEnabled(false, u"   "_s));
    EXPECT_FALSE(Rules::cloneEnabled(true, u"me/app"_s));
    EXPECT_TRUE(Rules::cloneEnabled(false, u" me/app "_s));

    // A failure is recognised by the word "failed" anywhere in the text, in upper or lower case.
    // The shorter "fail" is not enough, and an empty status is no failure.
    for (const char *status : {"Clone failed: no access", "FAILED", "push Failed"})
        EXPECT_TRUE(Rules::actionStatusFailed(QString::fromLatin1(status))) << status;
    for (const char *status : {"", "Cloned me/app", "fail"})
        EXPECT_FALSE(Rules::actionStatusFailed(QString::fromLatin1(status))) << status;

    EXPECT_EQ(Rules::syncText(0, 0), u"\u21910 \u21930"_s);
    EXPECT_EQ(Rules::syncText(2, 13), u"\u21912 \u219313"_s);

    QStringList twenty;
    for (int index = 0; index < 20; ++index)
        twenty << QString::number(index);
    // Twenty entries are cut to the first 16, and a list shorter than that comes back whole.
    EXPECT_EQ(Rules::shownChangedFiles(twenty), twenty.mid(0, 16));
    EXPECT_EQ(Rules::shownChangedFiles({u"M a"_s}), QStringList{u"M a"_s});

    // A quote in the address stays inside the one word.
    EXPECT_EQ(Rules::openGitHubCommand(u"https://github.com/o'neil/app"_s, u"open"_s),
              u"open 'https://github.com/o'\"'\"'neil/app'"_s);
#if !defined(Q_OS_MACOS)
    // The opener is already a quoted shell word, so it can be put into the command as it is.
    // openGitHubCommand() quotes only the address, as the bare "open" above shows.
    EXPECT_EQ(Rules::systemOpener(), u"'/usr/bin/xdg-open'"_s);
#endif
}

TEST(DeveloperScreenRules, ToolPanelTexts)
{
    EXPECT_EQ(Rules::detectedText({}), u"No database framework detected yet."_s);
    EXPECT_EQ(Rules::detectedText({u"Node app"_s}), u"Node app"_s);
    // The findings are joined with a middle dot in the order given, and a single one gets no dot.
    EXPECT_EQ(Rules::detectedText({u"Node app"_s, u"Static HTML"_s, u"Environment file"_s}),
              u"Node app \u00b7 Static HTML \u00b7 Environment file"_s);

    EXPECT_EQ(Rules::logsCommands(u"/Users/me/My App"_s), u"cd /Users/me/My App\nnpm run dev\nnpm run build\nnpm test"_s);
    // Only the first line depends on the path, so an empty one leaves "cd " with its blank and the
    // npm lines unchanged.
    EXPECT_EQ(Rules::logsCommands(QString()), u"cd \nnpm run dev\nnpm run build\nnpm test"_s);

    EXPECT_EQ(Rules::projectChecksRequest(u"/p/my app"_s),
              u"Run the project checks for /p/my app and summarize failures with fixes."_s);
    // An unknown kind gives no text instead of a default request.
    EXPECT_TRUE(Rules::preparedRequest(u"unknown"_s).isEmpty());
}

TEST(DeveloperScreenRules, ARowIsSelectedByItsIdOrItsFolder)
{
    // Either match is enough. The first case agrees only in the id, the second only in the folder,
    // and the third in neither.
    EXPECT_TRUE(Rules::projectRowSelected(u"A"_s, u"/p/a"_s, u"A"_s, u"/p/b"_s));
    EXPECT_TRUE(Rules::projectRowSelected(u"A"_s, u"/p/a"_s, u"B"_s, u"/p/a"_s));
    // Folders are compared as text, so /p/a and /p/a/ count as different.
    EXPECT_FALSE(Rules::projectRowSelected(u"A"_s, u"/p/a"_s, u"B"_s, u"/p/a/"_s));
}

} // namespace developer_screen_rules_test
