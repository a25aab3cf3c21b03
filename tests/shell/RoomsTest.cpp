// Which way the folders of the sources may reach each other: the core knows no feature, and the
// libraries that hold the feature controllers reach neither the shell nor a screen above them.
// A reference the wrong way would compile (every folder shares one include root), so it is read
// from the sources.
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Every "folder/" a file of `folder` includes, as "file: folder/Header.h" for the files whose
// include names one of `forbidden`. Files of a views subfolder (unless `withViews`) and the state
// object's own member files build into other libraries and are left out.
QStringList reachesInto(const QString &folder, const QStringList &forbidden, bool withViews = false)
{
    static const QRegularExpression include(QStringLiteral("^#include \"([a-z]+)/([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    const QString root = QStringLiteral(QUILLMERE_TEST_SOURCES_DIR);
    QStringList found;
    QDirIterator files(root + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if ((!withViews && relative.contains(QStringLiteral("/views/"))) || relative.contains(QStringLiteral("/InstallerViewModel+")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {relative + QStringLiteral(": unreadable")};
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch each = match.next();
            if (forbidden.contains(each.captured(1)))
                found << relative + QStringLiteral(": ") + each.captured(1) + QLatin1Char('/') + each.captured(2);
        }
    }
    return found;
}

// The folders whose code sits above the controllers' libraries. The board's rules share the
// scheduled jobs' library, so "board/" is no step up for them (the jobs' own step below the board
// has a test of its own). Home's controller reads the channels, skills,
// jobs and versions controllers, so "home/" stays above the others while its own folder is checked
// against the rest.
const QStringList aboveTheControllers{QStringLiteral("shell"), QStringLiteral("home"), QStringLiteral("install"),
                                      QStringLiteral("commandcenter")};

TEST(Rooms, TheCoreReachesNoFeature)
{
    QStringList features = aboveTheControllers;
    features << QStringLiteral("agents") << QStringLiteral("channels") << QStringLiteral("automation")
             << QStringLiteral("board") << QStringLiteral("updates") << QStringLiteral("developer") << QStringLiteral("chat")
             << QStringLiteral("routedchat") << QStringLiteral("modelchoice");
    const QStringList found = reachesInto(QStringLiteral("core"), features);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

TEST(Rooms, TheControllersReachNeitherTheShellNorTheScreensAboveThem)
{
    for (const char *folder :
         {"agents", "channels", "automation", "board", "updates", "developer", "chat", "goals", "install", "home",
          "modelchoice"}) {
        // The install controller's folder also holds the screens above it (in views/): its own
        // headers are no step up.
        QStringList forbidden = aboveTheControllers;
        forbidden.removeAll(QString::fromLatin1(folder));
        const QStringList found = reachesInto(QString::fromLatin1(folder), forbidden);
        EXPECT_TRUE(found.isEmpty()) << folder << ":\n" << found.join(u'\n').toStdString();
    }
}

// A feature's screens follow its controller (and the neighbours that controller was given), not
// the state object: no feature's views reach the shell. Screens that show the model choice beside
// their feature take its controllers as properties of their own, and what the root still holds
// through their controller's dependencies.
TEST(Rooms, TheScreensOfFeaturesThatFollowTheirControllersReachNoShell)
{
    for (const char *folder : {"agents", "channels", "automation", "board", "updates", "developer", "install", "goals", "chat", "home",
                               "modelchoice"}) {
        const QStringList found = reachesInto(QString::fromLatin1(folder), {QStringLiteral("shell")}, true);
        EXPECT_TRUE(found.isEmpty()) << folder << ":\n" << found.join(u'\n').toStdString();
    }
}

// The chat's screens read the model choice, so the model choice knows nothing of the chat.
TEST(Rooms, TheModelChoiceReachesNoChat)
{
    const QStringList found = reachesInto(QStringLiteral("modelchoice"), {QStringLiteral("chat")}, true);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// The state object's members are defined beside it: a feature folder holds none of its member
// files, and no group of fields or members is included into its class body.
TEST(Rooms, TheStateObjectsMembersLiveInTheShell)
{
    const QDir root(QStringLiteral(QUILLMERE_TEST_SOURCES_DIR));
    QStringList found;
    QDirIterator files(root.path(), {QStringLiteral("InstallerViewModel+*")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = root.relativeFilePath(files.next());
        const QString folder = relative.section(QLatin1Char('/'), 0, 0);
        if (folder != QLatin1String("shell") || relative.endsWith(QLatin1String(".h")))
            found << relative;
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();

    QFile header(root.filePath(QStringLiteral("shell/InstallerViewModel.h")));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(header.readAll());
    const qsizetype body = text.indexOf(QLatin1String("\nclass InstallerViewModel "));
    ASSERT_GE(body, 0);
    EXPECT_EQ(text.indexOf(QLatin1String("#include"), body), -1);
}

// The model rules and records sit below the engine, which checks every model name with them; the
// model choice's controllers, above the core, have a folder of their own.
TEST(Rooms, TheModelRulesSitBelowTheEngine)
{
    const QStringList found = reachesInto(QStringLiteral("models"), {QStringLiteral("engine"), QStringLiteral("maintenance"),
                                                                     QStringLiteral("recovery"), QStringLiteral("goals"),
                                                                     QStringLiteral("core"), QStringLiteral("modelchoice")},
                                          true);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// A developer request is a chat turn: the workspace builds on the chat, and the chat, its screens
// too, reaches the workspace only through the table the workspace gives it.
TEST(Rooms, TheChatKnowsNothingOfTheDeveloperWorkspaceBuiltOnIt)
{
    const QStringList found = reachesInto(QStringLiteral("chat"), {QStringLiteral("developer")}, true);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// Goal runs use the chat (a goal's discussion and its turns live there); the chat's screens reach
// goal runs only through the link the goals side hands them.
TEST(Rooms, TheChatKnowsNothingOfTheGoalsThatUseIt)
{
    const QStringList found = reachesInto(QStringLiteral("chat"), {QStringLiteral("goals")}, true);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// The scheduled jobs and the board name agents, so the agents, screens included, know neither: the
// root hands the agents controller what the Agents screen shows of them.
TEST(Rooms, TheAgentsKnowNothingOfTheJobsAndTheBoardThatNameThem)
{
    const QStringList found = reachesInto(QStringLiteral("agents"), {QStringLiteral("automation"), QStringLiteral("board")}, true);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

TEST(Rooms, TheScheduledJobsKnowNothingOfTheBoardThatListensToThem)
{
    const QStringList found = reachesInto(QStringLiteral("automation"), {QStringLiteral("board")});
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
