// The bundle exchange on plain folders: one atomic rename each way, refusals that change nothing,
// and a failed undo that says where the previous application is.
#include "updates/QuillmereUpdateTransaction.h"

#include "platform/FileSystem.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using QuillmereSelfUpdater::UpdateError;

// Stands in for two application bundles with plain folders, each holding one small file whose text
// tells which bundle it is. An exchange then shows as the two texts trading places, and a refusal
// or an undo as both staying where they were.
class UpdateTransaction : public ::testing::Test
{
protected:
    UpdateTransaction()
    {
        mark(candidate(), "new");
        mark(destination(), "old");
    }

    // Both paths lie under the same Applications folder of the temporary home, so a single rename
    // can exchange them; a rename cannot cross file systems.
    QString candidate() const { return home.filePath(QStringLiteral("Applications/.quillmere-update-1/Quillmere.app")); }
    QString destination() const { return home.filePath(QStringLiteral("Applications/Quillmere.app")); }

    // Can be called again on the same bundle: an existing folder is accepted and opening for
    // writing empties the file, so "newer" fully replaces "old".
    static void mark(const QString &bundle, const QByteArray &which)
    {
        QDir().mkpath(bundle);
        QFile file(bundle + QStringLiteral("/which"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(which);
    }
    // A missing or unreadable bundle gives an empty text, which equals none of the marks.
    static QByteArray which(const QString &bundle)
    {
        QFile file(bundle + QStringLiteral("/which"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TemporaryHome home;
};

// Catches UpdateError alone, so another exception type would leave the helper and fail the test.
// An action that throws nothing gives an empty string, which no expected message here equals.
QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const UpdateError &error) {
        return error.message();
    }
    return {};
}

TEST_F(UpdateTransaction, TheExchangeSwapsTheTwoBundlesAndRefusesEqualOrLinkedPaths)
{
    const QuillmereUpdateTransaction transaction;
    transaction.swap(candidate(), destination());
    EXPECT_EQ(which(destination()), "new");
    EXPECT_EQ(which(candidate()), "old");

    const QString unsafe = QStringLiteral("Unsafe application replacement paths.");
    const QString link = home.filePath(QStringLiteral("Applications/Link.app"));
    QFile::link(destination(), link);
    // The same folder spelled with a trailing slash must still count as equal.
    EXPECT_EQ(messageOf([&] { transaction.swap(destination(), destination() + QStringLiteral("/")); }), unsafe);
    EXPECT_EQ(messageOf([&] { transaction.swap(candidate(), link); }), unsafe);
    EXPECT_EQ(which(destination()), "new");
}

TEST_F(UpdateTransaction, AnExchangeTheSystemRefusesChangesNothing)
{
    // The constructor takes the exchange step as a function returning an errno value, so a refusal
    // can be played without a second file system.
    const QuillmereUpdateTransaction crossDevice([](const QString &, const QString &) { return EXDEV; });
    bool checked = false;
    EXPECT_EQ(messageOf([&] { crossDevice.replace(candidate(), destination(), [&](const QString &) { checked = true; }); }),
              QStringLiteral("macOS could not replace Quillmere: Invalid cross-device link. The installed app was preserved."));
    // The check is for an application already put in place, so it must not run when the exchange
    // failed.
    EXPECT_FALSE(checked);
    EXPECT_EQ(which(destination()), "old");
}

TEST_F(UpdateTransaction, ARefusedNewApplicationIsExchangedBackUnlessItCouldNotBeStopped)
{
    const QuillmereUpdateTransaction transaction;
    QString checkedAt;
    transaction.replace(candidate(), destination(), [&](const QString &installed) {
        checkedAt = installed;
        EXPECT_EQ(which(installed), "new");
    });
    EXPECT_EQ(checkedAt, destination());
    EXPECT_EQ(which(destination()), "new");

    // After the first replace the candidate folder holds "old"; marking it "newer" sets up a
    // second update over "new".
    mark(candidate(), "newer");
    EXPECT_EQ(messageOf([&] {
                  transaction.replace(candidate(), destination(), [](const QString &) { throw UpdateError(QStringLiteral("refused")); });
              }),
              QStringLiteral("refused"));
    // The throwing check came after the exchange, so these marks are back in place only because a
    // second exchange undid it.
    EXPECT_EQ(which(destination()), "new");
    EXPECT_EQ(which(candidate()), "newer");

    EXPECT_EQ(messageOf([&] {
                  transaction.replace(candidate(), destination(), [](const QString &) { throw QuillmereUpdateTransaction::RollbackUnsafe(); });
              }),
              QStringLiteral("The updated Quillmere could not be stopped after failing to launch. Automatic rollback was "
                             "paused; the previous app is preserved in the update staging folder."));
    // With this exception the exchange stands: "newer" stays installed and "new" waits in the
    // candidate folder.
    EXPECT_EQ(which(destination()), "newer");
}

TEST_F(UpdateTransaction, AFailedUndoNamesWhereThePreviousApplicationIsKept)
{
    int calls = 0;
    const QuillmereUpdateTransaction failingUndo([&](const QString &first, const QString &second) {
        // The first call really exchanges the folders; the second, which is the undo, fails with
        // EIO and moves nothing.
        return ++calls == 1 ? platform::FileSystem::exchange(first, second) : EIO;
    });
    EXPECT_EQ(messageOf([&] {
                  failingUndo.replace(candidate(), destination(), [](const QString &) { throw UpdateError(QStringLiteral("refused")); });
              }),
              QStringLiteral("Update verification failed, and automatic rollback failed: macOS could not replace Quillmere: "
                             "Input/output error. The installed app was preserved.. The previous app is preserved at ")
                  + candidate() + QStringLiteral("."));
    // The path named in the message must really hold the previous application.
    EXPECT_EQ(which(candidate()), "old");
}

} // namespace
