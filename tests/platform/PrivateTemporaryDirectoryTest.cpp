// The private temporary folder: one for each data folder, in the user's runtime folder where that
// is private, else made with an unpredictable name in the system's temporary folder and kept for
// later runs; never a folder that is a link, another user's or open to others.
#include "platform/Paths.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace private_temporary_directory_test {

using platform::Paths;

struct stat statusOf(const QString &path)
{
    struct stat info = {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// A data folder and a runtime folder below a temporary home; every folder the calls make in the
// system's temporary folder goes at the end.
class PrivateTemporaryDirectory : public testing::Test
{
protected:
    ~PrivateTemporaryDirectory() override
    {
        for (const QString &made : std::as_const(m_made))
            QDir(made).removeRecursively();
    }

    QString privateFolder(const QString &name, mode_t mode = 0700) const
    {
        const QString path = home.filePath(name);
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }

    QString folderFor(const QString &data, const QString &runtime)
    {
        QString error;
        const QString folder = Paths::privateTemporaryDirectory(data, runtime, &error);
        EXPECT_FALSE(folder.isEmpty()) << error.toStdString();
        if (QFileInfo(folder).path() == QDir::tempPath())
            m_made.append(folder);
        return folder;
    }

    // A folder made by the system's temporary folder's rules, this user's and private.
    static void expectMadeUnpredictably(const QString &folder)
    {
        static const QRegularExpression name(QStringLiteral("^quillmere-[A-Za-z0-9]{6}$"));
        EXPECT_EQ(QFileInfo(folder).path(), QDir::tempPath()) << folder.toStdString();
        EXPECT_TRUE(name.match(QFileInfo(folder).fileName()).hasMatch()) << folder.toStdString();
        const struct stat info = statusOf(folder);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_EQ(info.st_uid, ::getuid());
    }

    TemporaryHome home;
    const QString data = home.filePath(QStringLiteral("data"));

private:
    QStringList m_made;
};

TEST_F(PrivateTemporaryDirectory, ThePrivateRuntimeFolderHoldsOneForEachDataFolder)
{
    const QString runtime = privateFolder(QStringLiteral("run"));
    const QString folder = folderFor(data, runtime);
    EXPECT_EQ(folder, runtime + QStringLiteral("/quillmere-files-") + Paths::dataFolderTag(data));
    EXPECT_EQ(statusOf(folder).st_mode & 07777, 0700u);
    EXPECT_EQ(folderFor(data, runtime), folder);
    EXPECT_EQ(Paths::existingPrivateTemporaryDirectories(data, runtime), QStringList{folder});

    const QString other = folderFor(home.filePath(QStringLiteral("other data")), runtime);
    EXPECT_NE(other, folder);
    EXPECT_EQ(QFileInfo(other).path(), runtime);
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/temporary-folder"))) << "nothing to keep";
}

TEST_F(PrivateTemporaryDirectory, WhereTheRuntimeFolderCannotServeOneIsMadeUnpredictablyAndKeptForLaterRuns)
{
    const QString target = privateFolder(QStringLiteral("target"));
    QFile::link(target, home.filePath(QStringLiteral("linked run")));
    struct Row
    {
        const char *name;
        QString runtime;
    };
    QList<Row> rows = {
        {"no runtime folder", QString()},
        {"a relative one", QStringLiteral("run")},
        {"one open to others", privateFolder(QStringLiteral("open run"), 0755)},
        {"a link to a private folder", home.filePath(QStringLiteral("linked run"))},
        {"one that is not there", home.filePath(QStringLiteral("missing run"))},
    };
    if (::getuid() == 0) {
        const QString foreign = privateFolder(QStringLiteral("foreign run"));
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        rows.append({"another user's", foreign});
    }
    QStringList made;
    for (const Row &row : std::as_const(rows)) {
        SCOPED_TRACE(row.name);
        const QString rowData = data + QLatin1Char('-') + QString::fromUtf8(row.name);
        const QString folder = folderFor(rowData, row.runtime);
        expectMadeUnpredictably(folder);
        EXPECT_FALSE(made.contains(folder));
        made.append(folder);
        // A later run of the same data folder uses it again, and finds what was left in it.
        EXPECT_EQ(folderFor(rowData, row.runtime), folder);
        EXPECT_EQ(Paths::existingPrivateTemporaryDirectories(rowData, row.runtime), QStringList{folder});
    }

    // Once the runtime folder serves, the kept folder is still looked at for what an earlier run left.
    const QString runtime = privateFolder(QStringLiteral("run"));
    const QString kept = made.constFirst();
    const QString firstData = data + QStringLiteral("-no runtime folder");
    const QString inRuntime = folderFor(firstData, runtime);
    EXPECT_EQ(Paths::existingPrivateTemporaryDirectories(firstData, runtime), (QStringList{inRuntime, kept}));
}

// Someone else who made a folder of the name first neither blocks this user nor is given the files.
TEST_F(PrivateTemporaryDirectory, AFolderThatIsALinkAnotherUsersOrOpenToOthersIsNeverUsed)
{
    const QString runtime = privateFolder(QStringLiteral("run"));
    const QString named = runtime + QStringLiteral("/quillmere-files-") + Paths::dataFolderTag(data);
    const QString target = privateFolder(QStringLiteral("target"));
    const auto openToOthers = [](const QString &path) {
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), 0777);
    };
    const auto aLink = [&target](const QString &path) { QFile::link(target, path); };
    const auto anotherUsers = [](const QString &path) {
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), 0700);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    };
    struct Row
    {
        const char *name;
        std::function<void(const QString &)> make;
    };
    QList<Row> rows = {{"open to others", openToOthers}, {"a link", aLink}};
    if (::getuid() == 0)
        rows.append({"another user's", anotherUsers});

    for (const Row &row : std::as_const(rows)) {
        SCOPED_TRACE(row.name);
        QDir(named).removeRecursively();
        QFile::remove(named);
        QFile::remove(data + QStringLiteral("/temporary-folder"));
        // In the runtime folder.
        row.make(named);
        const QString folder = folderFor(data, runtime);
        expectMadeUnpredictably(folder);

        // The kept folder, changed after it was made.
        QDir(folder).removeRecursively();
        row.make(folder);
        const QString another = folderFor(data, runtime);
        EXPECT_NE(another, folder);
        expectMadeUnpredictably(another);
        QDir(another).removeRecursively();
        EXPECT_NE(folderFor(data, runtime), another) << "a kept folder that is gone is made anew";
        QFile::remove(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        QDir(folder).removeRecursively();
    }
    EXPECT_TRUE(QDir(target).isEmpty()) << "nothing went through a link";
    EXPECT_TRUE(Paths::existingPrivateTemporaryDirectories(home.filePath(QStringLiteral("unused")), runtime).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("unused")))) << "looking makes nothing";
}

} // namespace private_temporary_directory_test
