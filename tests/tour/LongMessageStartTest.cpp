// One very long message in a discussion that is not opened costs a start nothing: the built program,
// started as a returning user, peaks at about what a small home's start does once its records are in.
#include "tour/LaunchedApplication.h"

#include "chat/ChatStore.h"
#include "platform/Preferences.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The resident set's peak of a running process, in KB (0 when it cannot be read).
qint64 peakKilobytes(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong();
    }
    return 0;
}

// A home of three short discussions, the second ending with `reply` when one is given.
void layHome(const QString &home, const QString &reply)
{
    LaunchedApplication::layReturningUser(home);
    auto preferences = platform::Preferences::makeFileBacked(home + QStringLiteral("/.config/Quillmere/Quillmere.conf"),
                                                             home + QStringLiteral("/.local/share/Quillmere"));
    QList<ChatSession> sessions;
    for (int d = 0; d < 3; ++d) {
        ChatSession session = ChatSession::fresh(QStringLiteral("Discussion %1").arg(d + 1));
        for (int m = 0; m < 10; ++m)
            session.messages.append(ChatMessage::make(m % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                                      QStringLiteral("Message %1.").arg(m + 1)));
        session.updatedAt = platform::ReferenceDate{double(800000000 - d)};
        sessions.append(session);
    }
    if (!reply.isEmpty())
        sessions[1].messages.append(ChatMessage::make(QStringLiteral("assistant"), reply));
    ASSERT_TRUE(ChatStore::persistChatSessions(*preferences, sessions));
    preferences->sync();
}

// The start's peak once its records are in and it has come to Home.
qint64 startPeak(const QString &home)
{
    LaunchedApplication app;
    const platform::Environment environment = LaunchedApplication::environment(
        home, {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")}, {QStringLiteral("QUILLMERE_BENCH_MARKS"), QStringLiteral("1")}});
    if (!app.start(environment, home + QStringLiteral("/start.out")))
        return 0;
    const bool came = app.waitForLine(QStringLiteral("records-restored"), 180s)
        && app.waitForLine(QStringLiteral("start-up-finished home"), 180s);
    EXPECT_TRUE(came) << app.output().toStdString();
    const qint64 peak = came ? peakKilobytes(app.pid()) : 0;
    app.askToQuit();
    EXPECT_EQ(app.waitForEnd(120s), 0);
    return peak;
}

TEST(LongMessageStart, AFiftyMegabyteMessageInADiscussionNotOpenedKeepsTheStartNearASmallHomesPeak)
{
    const QString line = QStringLiteral("A line of a 50 MB reply, with **bold** words and `code` in it.\n");
    TemporaryHome small;
    TemporaryHome long_;
    layHome(small.path(), {});
    layHome(long_.path(), line.repeated(50 * 1024 * 1024 / line.size() + 1));
    // Memory is not what a busy machine changes much, but the best of two keeps a stray peak out.
    qint64 smallPeak = 0;
    qint64 longPeak = 0;
    for (int round = 0; round < 2; ++round) {
        const qint64 s = startPeak(small.path());
        const qint64 l = startPeak(long_.path());
        smallPeak = smallPeak ? std::min(smallPeak, s) : s;
        longPeak = longPeak ? std::min(longPeak, l) : l;
    }
    ASSERT_GT(smallPeak, 0);
    ASSERT_GT(longPeak, 0);
    EXPECT_LE(double(longPeak), 1.2 * double(smallPeak)) << longPeak << " KB against " << smallPeak << " KB";
}

} // namespace
