// The folders a first start makes, under the most permissive umask: the shared parents on the way to
// the program's own (~/.local, ~/.local/share, ~/.config, ~/.cache) as any program makes them, its own
// private, and none that others may write into.
#include "tour/LaunchedApplication.h"

#include "platform/FileSystem.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

mode_t folderModeOf(const QString &path)
{
    return platform::FileSystem::linkStatus(path).value_or(platform::FileSystem::LinkStatus{}).mode;
}

// The folders below `folder` that others may write into and reach: nothing below a private folder
// is within their reach.
void collectWritableByOthers(const QString &folder, const QString &home, QStringList *found)
{
    for (const QString &name : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QString path = folder + QLatin1Char('/') + name;
        const mode_t mode = folderModeOf(path);
        if (mode & 022)
            found->append(QStringLiteral("%1 %2").arg(QString::number(mode, 8), QDir(home).relativeFilePath(path)));
        if (mode & 077)
            collectWritableByOthers(path, home, found);
    }
}

TEST(FolderModes, AFirstStartUnderUmask000MakesNoFolderOthersMayWriteInto)
{
    TemporaryHome home;
    QTemporaryDir outside;
    platform::Environment environment = LaunchedApplication::environment(
        home.path(), {{QStringLiteral("QUILLMERE_BENCH_MARKS"), QStringLiteral("1")}});
    environment.remove(QStringLiteral("XDG_CACHE_HOME"));
    environment.remove(QStringLiteral("XDG_STATE_HOME"));

    LaunchedApplication app;
    const mode_t previous = ::umask(0);
    const bool started = app.start(environment, outside.filePath(QStringLiteral("app.out")));
    ::umask(previous);
    ASSERT_TRUE(started);
    ASSERT_TRUE(app.waitForLine(QStringLiteral("start-up-finished other"), 120s)) << app.output().toStdString();
    app.askToQuit();
    EXPECT_EQ(app.waitForEnd(60s), 0);

    const struct
    {
        const char *folder;
        mode_t mode;
    } expected[] = {
        {".local", 0755}, {".local/share", 0755}, {".config", 0755}, {".cache", 0755},
        {".local/share/Quillmere", 0700}, {".config/Quillmere", 0700}, {".cache/Quillmere", 0700},
    };
    for (const auto &e : expected)
        EXPECT_EQ(folderModeOf(home.filePath(QString::fromUtf8(e.folder))), e.mode) << e.folder;
    QStringList writable;
    collectWritableByOthers(home.path(), home.path(), &writable);
    // npm, asked for its settings, keeps its cache as the user's umask says, as it does when the user runs it.
    writable.removeIf([](const QString &entry) { return entry.section(u' ', 1).startsWith(QLatin1String(".npm")); });
    EXPECT_TRUE(writable.isEmpty()) << writable.join(u'\n').toStdString();
}

} // namespace
