/*
 * Fetches update images from an HTTPS server on the loopback address and checks what is kept, what
 * is refused and with which message. Each test lays the server's answers first, then runs the
 * download on a worker thread while its own thread waits, and reads a two-way result: the image's
 * path or the refusal's text. A refused transfer must leave the target folder empty. The last two
 * tests need no server: one reads the text of the verification script, the other the rights of the
 * private folder.
 */
#include "support/LoopbackHttpsServer.h"
#include "support/MainThreadWait.h"
#include "updates/InstallerUpdateDownload.h"
#include "updates/QuillmereSelfUpdater.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <variant>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using namespace InstallerUpdateDownload;

// Lower-case hex, 64 characters.
QString digestOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

class InstallerUpdateDownloadTest : public testing::Test
{
protected:
    // Fetches on a worker, as the application does, while this thread serves the loopback host.
    // The image's path, or the message of what refused it.
    std::variant<QString, QString> fetch(const QByteArray &path, const QString &digest, qint64 limit = imageSizeLimit,
                                         std::chrono::milliseconds stallLimit = std::chrono::seconds(60))
    {
        Options options;
        // The transfer is real HTTPS, so the loopback server's own certificate is named as one to
        // trust.
        options.trustedCertificates = {server.certificate()};
        options.sizeLimit = limit;
        options.stallLimit = stallLimit;
        std::atomic<bool> done = false;
        std::variant<QString, QString> outcome;
        std::thread worker([&] {
            // An exception that left the thread's function would end the whole process, so it is
            // turned into a result here. Both alternatives are QString, which is why they are
            // filled by index: 0 for the path, 1 for the message.
            try {
                outcome.emplace<0>(fetchVerifiedImage(QUrl(QString::fromLatin1(server.url(path))), folder.path(), digest, options));
            } catch (const QuillmereSelfUpdater::UpdateError &error) {
                outcome.emplace<1>(error.message());
            }
            // Set last, after either outcome is written, so that the waiting thread never sees it
            // before the result.
            done = true;
        });
        // An EXPECT, not an ASSERT: the worker refers to locals of this method and must be joined
        // even after a timeout.
        EXPECT_TRUE(MainThreadWait::until([&] { return done.load(); }, 30000));
        worker.join();
        return outcome;
    }

    QStringList folderEntries() const { return QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries); }

    LoopbackHttpsServer server;
    QTemporaryDir folder;
    // 20 characters a hundred times, so 2000 bytes.
    const QByteArray image = QByteArray("a signed disk image ").repeated(100);
};

TEST_F(InstallerUpdateDownloadTest, AVerifiedImageLandsPrivatelyAfterHttpsRedirects)
{
    server.answer("/latest.dmg", {302, {}, server.url("/v2/quillmere.dmg")});
    server.answer("/v2/quillmere.dmg", {200, image});
    const auto outcome = fetch("/latest.dmg", digestOf(image));
    // The text after << is evaluated only on failure, when the second alternative is the one held.
    ASSERT_EQ(outcome.index(), 0u) << std::get<1>(outcome).toStdString();
    const QString path = std::get<0>(outcome);
    // The file has a fixed name, whatever the address asked for was called.
    EXPECT_EQ(path, folder.path() + u"/quillmere.dmg"_s);
    EXPECT_EQ(QFileInfo(path).size(), image.size());
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

struct RefusalCase
{
    const char *name;
    LoopbackHttpsServer::Answer answer;
    qint64 limit;
    const char *message; // empty: the digest mismatch
};

TEST_F(InstallerUpdateDownloadTest, RefusedTransfersLeaveNothingBehind)
{
    // The third case announces 2 GiB but sends one byte, so only the announced length can refuse
    // it. The last announces none and sends 4096 bytes against a limit of 1024, so the bytes have
    // to be counted as they come; the message speaks of 1 GiB whatever limit was set.
    const RefusalCase cases[] = {
        {"redirect to plain http", {302, {}, "http://127.0.0.1:9/quillmere.dmg"}, imageSizeLimit, "Download failed"},
        {"not found", {404, "gone"}, imageSizeLimit, "Download failed"},
        {"empty body", {200, {}}, imageSizeLimit, "Downloaded DMG is empty or exceeds the 1 GiB safety limit."},
        {"2 GiB announced", {200, "x", {}, 2LL * 1024 * 1024 * 1024}, imageSizeLimit,
         "Downloaded DMG exceeds the 1 GiB safety limit."},
        {"unannounced past the limit", {200, QByteArray(4096, 'x'), {}, std::nullopt, true}, 1024,
         "Downloaded DMG exceeds the 1 GiB safety limit."},
    };
    for (const RefusalCase &c : cases) {
        server.answer("/refused.dmg", c.answer);
        // The digest fits none of these bodies, yet each expected message names an earlier reason:
        // the refusal comes before the digests are compared.
        const auto outcome = fetch("/refused.dmg", digestOf(image), c.limit);
        ASSERT_EQ(outcome.index(), 1u) << c.name;
        EXPECT_EQ(std::get<1>(outcome), QString::fromUtf8(c.message)) << c.name;
        EXPECT_TRUE(folderEntries().isEmpty()) << c.name << ": " << folderEntries().join(u',').toStdString();
    }
}

TEST_F(InstallerUpdateDownloadTest, AServerThatSendsNothingIsLeftAfterTheStallLimit)
{
    server.answer("/quillmere.dmg", {.silent = true});
    // 300 ms instead of the default 60 s, which would outlast the 30 s that fetch() waits.
    const auto outcome = fetch("/quillmere.dmg", digestOf(image), imageSizeLimit, std::chrono::milliseconds(300));
    ASSERT_EQ(outcome.index(), 1u);
    EXPECT_FALSE(std::get<1>(outcome).isEmpty());
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(InstallerUpdateDownloadTest, ADigestOneCharacterOffNamesBothDigests)
{
    server.answer("/quillmere.dmg", {200, image});
    QString expected = digestOf(image);
    // The sixth character becomes a different hex digit in either case, '0' to '1' and anything
    // else to '0', so the digest stays well formed and only the comparison can refuse it.
    expected[5] = expected[5] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    const auto outcome = fetch("/quillmere.dmg", expected);
    ASSERT_EQ(outcome.index(), 1u);
    EXPECT_EQ(std::get<1>(outcome), u"Downloaded DMG checksum mismatch. Expected "_s + expected + u", got "_s + digestOf(image) + u"."_s);
}

// A single quote in a value is written as '"'"': close the quotes, a quote in double quotes, open
// them again. The shell then reads 1.5'; touch /tmp/p; ' as one word and runs none of it.
TEST(InstallerUpdateScriptTest, ValuesStayInsideTheirQuotes)
{
    const QString script = verificationScript(QStringLiteral("/tmp/quillmere-update-X/a b"), QStringLiteral("1.5'; touch /tmp/p; '"),
                                              QStringLiteral("131"));
    EXPECT_TRUE(script.startsWith(u"set -euo pipefail\nDMG='/tmp/quillmere-update-X/a b/quillmere.dmg'\n"_s));
    EXPECT_TRUE(script.contains(u"EXPECTED_VERSION='1.5'\"'\"'; touch /tmp/p; '\"'\"''\n"_s));
    EXPECT_TRUE(script.contains(u"trap cleanup EXIT"_s));
    EXPECT_TRUE(script.contains(u"EXPECTED_TEAM='"_s + QuillmereSelfUpdater::teamIdentifier() + u"'"_s));
}

TEST(InstallerUpdateFolderTest, ThePrivateFolderIsNewAndOwnerOnly)
{
    const QString first = createPrivateFolder();
    const QString second = createPrivateFolder();
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(u"quillmere-update-"_s));
    // The prefix is 17 characters long; what follows must hold no lower-case letter.
    EXPECT_EQ(QFileInfo(first).fileName().mid(17), QFileInfo(first).fileName().mid(17).toUpper());
    // Qt reports the owner's rights and the current user's separately, so both sets are masked out
    // before checking that nothing is left for group or others.
    EXPECT_EQ(QFileInfo(first).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser | QFile::ReadOwner
                                                 | QFile::WriteOwner | QFile::ExeOwner),
              QFile::Permissions());
    // No QTemporaryDir owns these folders, so the test removes them itself.
    QDir(first).removeRecursively();
    QDir(second).removeRecursively();
}

} // namespace
