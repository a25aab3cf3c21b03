// A long discussion in a real window: opening the chat on a discussion of a thousand (and of ten
// thousand) messages, switching to another as long, and a new message while the view stands at
// the top make only the rows on view. Easing the view from where it stood to the end made and laid out the rows of the
// whole discussion on the way.
#include "window/WindowTestMain.h"

#include "chat/ChatMessage.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/MainThreadWait.h"
#include "support/TemporaryHome.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>
#include <QtCore/QThreadPool>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

#include <time.h>

namespace {

using viewtest::findItem;

// The view has settled once it stands at the end and has drawn nothing for this long, looked for
// within a limit.
constexpr qint64 quietMilliseconds = 1500;
constexpr int settleLimitMilliseconds = 20000;

qint64 transcriptThreadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A discussion of `count` messages, replies formatted and of varied length, as a month of use
// leaves one.
QList<ChatMessage> longDiscussion(const QString &name, int count)
{
    QList<ChatMessage> messages;
    for (int row = 0; row < count; ++row) {
        if (row % 2 == 0) {
            messages.append(ChatMessage::make(QStringLiteral("user"), QStringLiteral("%1, question %2: how do I do this?").arg(name).arg(row)));
            continue;
        }
        QString reply = QStringLiteral("Reply %1 of %2 with **bold**, `code` and a list:\n\n").arg(row).arg(name);
        for (int line = 0; line < row % 7; ++line)
            reply += QStringLiteral("- step %1 of the answer\n").arg(line + 1);
        messages.append(ChatMessage::make(QStringLiteral("assistant"), reply));
    }
    return messages;
}

// What the window drew and the list made while it is watched.
class TranscriptWatch
{
public:
    TranscriptWatch(QQuickWindow *window, QQuickItem *list)
        : m_list(list)
    {
        m_connections[0] = QObject::connect(window, &QQuickWindow::frameSwapped, list, [this] {
            ++m_frames;
            m_quiet.start();
        });
        // Each row the list makes becomes a child of its content item.
        QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
        m_rows = QSet<QQuickItem *>(content->childItems().cbegin(), content->childItems().cend());
        m_connections[1] = QObject::connect(content, &QQuickItem::childrenChanged, list, [this, content] {
            const QList<QQuickItem *> now = content->childItems();
            for (QQuickItem *row : now) {
                if (!m_rows.contains(row))
                    ++m_made;
            }
            m_rows = QSet<QQuickItem *>(now.cbegin(), now.cend());
        });
        restart();
    }
    ~TranscriptWatch()
    {
        for (const QMetaObject::Connection &connection : m_connections)
            QObject::disconnect(connection);
    }
    TranscriptWatch(const TranscriptWatch &) = delete;
    TranscriptWatch &operator=(const TranscriptWatch &) = delete;

    void restart()
    {
        m_frames = 0;
        m_made = 0;
        m_quiet.start();
        m_cpu = transcriptThreadCpuMilliseconds();
    }

    bool atEnd() const { return m_list->property("atYEnd").toBool(); }
    bool settled() const { return atEnd() && m_quiet.elapsed() >= quietMilliseconds; }
    int frames() const { return m_frames; }
    int made() const { return m_made; }
    qint64 cpuMilliseconds() const { return transcriptThreadCpuMilliseconds() - m_cpu; }

private:
    QQuickItem *m_list;
    QMetaObject::Connection m_connections[2];
    QSet<QQuickItem *> m_rows;
    QElapsedTimer m_quiet;
    int m_frames = 0;
    int m_made = 0;
    qint64 m_cpu = 0;
};

// Opening, switching and a new message make a page of rows, however long the discussions are.
class TranscriptWindow : public testing::TestWithParam<int>
{
};

TEST_P(TranscriptWindow, ALongDiscussionMakesOnlyTheRowsOnViewWhenOpenedSwitchedToAndAddedTo)
{
    ASSERT_TRUE(WindowTestMain::displayError().isEmpty()) << WindowTestMain::displayError().toStdString();
    const TemporaryHome home;
    viewtest::MessageLog log;
    {
        viewtest::ViewHarness harness;
        InstallerViewModel &state = harness.state();
        const int messageCount = GetParam();
        state.chat()->setChatMessages(longDiscussion(QStringLiteral("first"), messageCount));
        const QString first = state.chat()->activeChatSessionID();
        state.chat()->newChatSession();
        state.chat()->setChatMessages(longDiscussion(QStringLiteral("second"), messageCount));
        const QString second = state.chat()->activeChatSessionID();
        ASSERT_NE(first, second);
        state.chat()->setSelectedChatSessionID(first);

        QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Chat\n"
                                        "OpenClawChat { width: 1300; height: 800; refreshesWhenShown: false }");
        ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        QQuickItem *list = findItem(view, QStringLiteral("transcriptList"));
        ASSERT_NE(list, nullptr);
        TranscriptWatch watch(view->window(), list);

        // A page of rows and the list's margin around it; the whole discussion would be a thousand.
        constexpr int rowsOnView = 120;
        // The view stands still at the end; the frames drawn until then are printed for review.
        const auto expectSettled = [&](const char *what) {
            const bool settled = MainThreadWait::until([&] { return watch.settled(); }, settleLimitMilliseconds);
            EXPECT_TRUE(settled) << what << ": still drawing, or not at the end";
            EXPECT_LT(watch.made(), rowsOnView) << what;
            std::printf("%s: %s, %d frames, %d rows made, %lld ms of the UI thread's processor time; contentY %.0f, end %.0f\n",
                        what, settled ? "settled" : "still drawing", watch.frames(), watch.made(),
                        static_cast<long long>(watch.cpuMilliseconds()), list->property("contentY").toDouble(),
                        list->property("endY").toDouble());
        };
        expectSettled("opening");

        watch.restart();
        state.chat()->setSelectedChatSessionID(second);
        expectSettled("switching");

        // A new message still brings the end into view.
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        ASSERT_FALSE(watch.atEnd());
        watch.restart();
        state.chat()->appendChatMessage(ChatMessage::make(QStringLiteral("user"), QStringLiteral("The newest")), state.chat()->activeChatSessionID());
        expectSettled("a new message");
    }
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Messages, TranscriptWindow, testing::Values(1000, 10000));

} // namespace
