// The context a developer request carries (git state, last turns) and the views of the project folder.
#include "developer/DeveloperProjectFolder.h"
#include "developer/DeveloperRequestContext.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks how a request's context is turned into text and how a project folder is listed, named and
// summarised. The context tests build a git status or a transcript in memory and compare the
// resulting lines exactly, so wording, order and line breaks all count. The folder tests create
// real files in a temporary folder, which goes away with its QTemporaryDir, and read them back
// through the static functions of DeveloperProjectFolder.
DeveloperGitStatus repository(const QString &slug, const QString &remote, int ahead, int behind, int changed)
{
    DeveloperGitStatus status;
    status.isRepository = true;
    status.repoSlug = slug;
    status.remoteURL = remote;
    status.branch = u"main"_s;
    status.message = u"2 changes"_s;
    status.ahead = ahead;
    status.behind = behind;
    for (int n = 1; n <= changed; ++n)
        status.changedFiles << u"M file%1.js"_s.arg(n);
    return status;
}

TEST(DeveloperRequestContext, GitContextLines)
{
    // The status holds "M file1.js" and the context lists it as "- M file1.js". Files 13 to 20 of
    // the last case are dropped without any line saying so.
    QStringList twelve{u"Changed files:"_s};
    for (int n = 1; n <= 12; ++n)
        twelve << u"- M file%1.js"_s.arg(n);
    const struct
    {
        // The sync line appears as soon as either count is above zero, and then shows both: 0 and
        // 3 give "ahead 0, behind 3", while 0 and 0 give no line.
        const char *name;
        DeveloperGitStatus status;
        QString context;
    } cases[] = {
        {"no repository", DeveloperGitStatus{}, u"GitHub: no git repository detected."_s},
        {"a slug wins over the remote", repository(u"me/app"_s, u"https://github.com/me/app.git"_s, 0, 0, 0),
         u"GitHub repository: me/app\nGit branch: main\nGit status: 2 changes"_s},
        {"a remote that names no GitHub repository", repository({}, u"../remotes/app.git"_s, 0, 3, 0),
         u"GitHub repository: ../remotes/app.git\nGit branch: main\nGit status: 2 changes\nGit sync: ahead 0, behind 3"_s},
        {"no remote at all", repository({}, {}, 2, 0, 0),
         u"GitHub repository: \nGit branch: main\nGit status: 2 changes\nGit sync: ahead 2, behind 0"_s},
        {"twenty changed files list twelve", repository(u"me/app"_s, {}, 0, 0, 20),
         u"GitHub repository: me/app\nGit branch: main\nGit status: 2 changes\n"_s + twelve.join(u'\n')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeveloperRequestContext::developerGitContext(c.status), c.context) << c.name;
}

// Error and system messages must be dropped before the last four are taken. The eight messages
// hold six turns, and the last four of those begin at "third"; cutting first would leave only
// three turns.
TEST(DeveloperRequestContext, MemoryKeepsTheLastFourTurnsShort)
{
    const auto message = [](const char *role, const QString &text) {
        return ChatMessage::make(QString::fromLatin1(role), text);
    };
    // 139 letters and an emoji of several code points: the 140th character is kept whole.
    const QString emojiAt140 = QString(139, u'a') + u"\U0001F469\u200D\U0001F4BB"_s + u"tail"_s;
    // Each repeat is 9 + 60 + 1 = 70 characters, so the reply has 560, well past the 140 that are
    // kept, with line breaks inside the kept part.
    const QString longReply = (u"line one\n"_s + QString(60, u'x') + u"\n"_s).repeated(8);
    const QList<ChatMessage> transcript{
        message("user", u"first"_s),
        message("assistant", u"second"_s),
        message("user", u"third"_s),
        message("error", u"an error is no turn"_s),
        message("user", u"  \n spaced \n "_s),
        message("system", u"nor is this"_s),
        message("assistant", longReply),
        message("user", emojiAt140),
    };
    const QStringList memory = DeveloperRequestContext::developerMemoryPreview(transcript);
    // Stops the test here on a wrong count, since the lines below index up to memory[3].
    ASSERT_EQ(memory.size(), 4);
    EXPECT_EQ(memory[0], u"User: third"_s);
    EXPECT_EQ(memory[1], u"User: spaced"_s);
    EXPECT_TRUE(memory[2].startsWith(u"OpenClaw: line one xxx"_s));
    // The label "OpenClaw: " takes 10 characters and is not counted against the 140 of the text.
    EXPECT_EQ(memory[2].size(), 10 + 140);
    EXPECT_FALSE(memory[2].contains(u'\n'));
    // The emoji takes five UTF-16 units, so a plain cut at 140 units would split its first
    // surrogate pair. Counted as one character it fits as the 140th, and "tail" falls away.
    EXPECT_EQ(memory[3], u"User: "_s + QString(139, u'a') + u"\U0001F469\u200D\U0001F4BB"_s);

    EXPECT_TRUE(DeveloperRequestContext::developerMemoryPreview({}).isEmpty());
    // An empty message is still a turn: its label stays, with nothing after it.
    EXPECT_EQ(DeveloperRequestContext::developerMemoryPreview({message("assistant", {})}), QStringList{u"OpenClaw: "_s});
}

// Creates the parent folders too, so callers can name a nested file directly. It returns void
// because ASSERT_TRUE can only be used in such a function.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(DeveloperProjectFolder, ListsTheProjectsOwnEntriesFoldersFirst)
{
    QTemporaryDir project;
    const QString root = project.path();
    touch(root + u"/b.js"_s);
    touch(root + u"/A.css"_s);
    touch(root + u"/src/main.js"_s);
    // Left out of the listing, although the summary test below expects an .env file to be
    // reported.
    touch(root + u"/.env"_s);
    touch(root + u"/.git/HEAD"_s);
    // Far more files than the limit of 120: if they counted towards it, they could crowd out the
    // project's own entries.
    for (int n = 0; n < 3000; ++n)
        touch(root + u"/node_modules/pkg/f%1.js"_s.arg(n));
    touch(root + u"/dist/x.js"_s);
    // The link is expected neither as an entry nor as a second way to src/main.js.
    QFile::link(root + u"/src"_s, root + u"/link-to-src"_s);

    const QList<DeveloperProjectFolder::Entry> files = DeveloperProjectFolder::developerProjectFiles(root, 120);
    QStringList paths;
    for (const DeveloperProjectFolder::Entry &entry : files)
        paths << DeveloperProjectFolder::developerRelativePath(root, entry.path);
    EXPECT_EQ(paths, (QStringList{u"src"_s, u"A.css"_s, u"b.js"_s, u"src/main.js"_s}));
    EXPECT_TRUE(files.first().isDirectory);

    // The folder "many" and its 200 files join the four earlier entries, making 205 candidates for
    // 120 places.
    for (int n = 0; n < 200; ++n)
        touch(root + u"/many/f%1.txt"_s.arg(n));
    const QList<DeveloperProjectFolder::Entry> capped = DeveloperProjectFolder::developerProjectFiles(root, 120);
    EXPECT_EQ(capped.size(), 120);
    EXPECT_TRUE(capped.first().isDirectory);
    EXPECT_FALSE(capped.last().isDirectory);

    EXPECT_TRUE(DeveloperProjectFolder::developerProjectFiles(root + u"/missing"_s, 120).isEmpty());
}

TEST(DeveloperProjectFolder, RelativePathsAndSummary)
{
    // A path outside the root falls back to its file name. "/p/application" begins with the same
    // letters as "/p/app" but is not inside it, so a bare prefix test would be wrong; a trailing
    // slash or dot segments must make no difference.
    const struct
    {
        QString root;
        QString path;
        QString relative;
    } paths[] = {
        {u"/p/app"_s, u"/p/app/src/x.js"_s, u"src/x.js"_s},
        {u"/p/app/"_s, u"/p/app/./src/../src/x.js"_s, u"src/x.js"_s},
        {u"/p/app"_s, u"/p/application/x.js"_s, u"x.js"_s},
        {u"/p/app"_s, u"/elsewhere/y.css"_s, u"y.css"_s},
    };
    for (const auto &c : paths)
        EXPECT_EQ(DeveloperProjectFolder::developerRelativePath(c.root, c.path), c.relative) << c.path.toStdString();

    QTemporaryDir project;
    touch(project.filePath(u".env"_s));
    touch(project.filePath(u"index.html"_s));
    touch(project.filePath(u"package.json"_s));
    QDir(project.path()).mkdir(u"prisma"_s);
    // The files are empty, so their presence alone decides. The labels keep a fixed order, not
    // that of creation: .env is made first and reported last.
    EXPECT_EQ(DeveloperProjectFolder::developerProjectSummary(project.path()),
              (QStringList{u"Node app"_s, u"Static HTML"_s, u"Prisma folder"_s, u"Environment file"_s}));
    EXPECT_TRUE(DeveloperProjectFolder::developerProjectSummary(project.filePath(u"missing"_s)).isEmpty());
}

} // namespace
