/*
 * Drives the chat through a timed series of selections and prints one line for each. start() waits
 * for the start-up, fixes the list of discussions and shows the chat; from then on
 * waitUntilQuiet() and openNext() call each other in turn, one measuring a step until the window
 * settles, the other choosing the next step or quitting. The counters m_opened and m_switched
 * carry the position between them and also decide which line is printed.
 */
#include "shell/DiscussionTour.h"

#include "chat/ChatController.h"
#include "shell/InstallerViewModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <time.h>
#include <unistd.h>

namespace {

// The window is quiet once it has drawn nothing for this long.
constexpr qint64 discussionTourQuietMs = 300;
// A step that never settles is reported all the same after this long, so the tour can't hang on
// it.
constexpr qint64 discussionTourLimitMs = 60000;

} // namespace

int DiscussionTour::wanted()
{
    return qEnvironmentVariableIntValue("QUILLMERE_DISCUSSION_TOUR");
}

DiscussionTour::DiscussionTour(QQuickWindow *window, InstallerViewModel *state, int discussions)
    : QObject(window)
    , m_window(window)
    , m_state(state)
    , m_discussions(discussions)
    , m_switches(qEnvironmentVariableIntValue("QUILLMERE_DISCUSSION_TOUR_SWITCHES"))
{
    m_poll.setInterval(5);
    m_clock.start();
    connect(window, &QQuickWindow::frameSwapped, this, [this] { m_lastFrame = m_clock.elapsed(); },
            Qt::DirectConnection);
}

void DiscussionTour::start()
{
    connect(m_state, &InstallerViewModel::bootstrapFinished, this, [this] {
        // The signal may come again; a second tour would mix its steps with the first.
        if (std::exchange(m_started, true))
            return;
        ChatController *chat = m_state->chat();
        m_state->ensureRecordsRestored();
        // The discussions not selected, in list order.
        for (const ChatSession &session : chat->normalChatSessions())
            if (session.id != chat->activeChatSessionID())
                m_order.append(session.id);
        chat->openOpenClawChat();
        waitUntilQuiet(false);
    }, Qt::QueuedConnection);
}

void DiscussionTour::openNext()
{
    // A list shorter than the number asked for ends the tour early: 5 wanted with 3 in m_order
    // opens 3. Switching needs at least two opened.
    const int opened = std::min<int>(m_discussions, int(m_order.size()));
    if (m_opened + 1 >= opened && opened >= 2 && m_switched < m_switches) {
        // Back to the one before the discussion shown, then forth again.
        m_opened = opened;
        // With 3 opened, the last shown is index 2. The first switch makes m_switched 1 and
        // selects 3 - 1 - 1 = 1, the second selects 3 - 1 - 0 = 2, and so on in turn.
        m_state->chat()->selectChatSession(m_order.at(opened - 1 - (++m_switched % 2)));
        waitUntilQuiet(true);
        return;
    }
    ++m_opened;
    if (m_opened >= opened) {
        report("discussion-tour-finished");
        QCoreApplication::quit();
        return;
    }
    m_state->chat()->selectChatSession(m_order.at(m_opened));
    // A check of the records has each discussion written to as well: a short notice appended.
    const QString note = qEnvironmentVariable("QUILLMERE_DISCUSSION_TOUR_NOTE");
    if (!note.isEmpty())
        m_state->chat()->appendChatMessage(ChatMessage::make(QStringLiteral("assistant"), note), m_order.at(m_opened));
    waitUntilQuiet(true);
}

// Counts the calling thread only, so both readings of a step must be taken on the window's thread.
qint64 DiscussionTour::windowThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void DiscussionTour::waitUntilQuiet(bool needsMessages)
{
    const qint64 began = m_clock.elapsed();
    const qint64 cpuBegan = windowThreadCpuMs();
    // Starting from now makes the quiet time count from the selection, and the requested update
    // gives at least one frame to wait for. A step begun at 1000 ms whose last frame comes at 1180
    // is seen as quiet from 1480 on but reported as 180, without the wait.
    m_lastFrame = began;
    m_window->update();
    m_poll.disconnect(this);
    connect(&m_poll, &QTimer::timeout, this, [this, began, cpuBegan, needsMessages] {
        const std::optional<ChatSession> shown = m_state->chat()->selectedChatSession();
        const bool held = !needsMessages || (shown && shown->messagesHeld);
        // Work still running in the global thread pool may yet change the window, so a pause in
        // drawing isn't enough.
        const bool quiet = m_clock.elapsed() - m_lastFrame >= discussionTourQuietMs
            && QThreadPool::globalInstance()->activeThreadCount() == 0;
        if (!(held && quiet) && m_clock.elapsed() - began < discussionTourLimitMs)
            return;
        m_poll.stop();
        m_poll.disconnect(this);
        if (m_opened < 0)
            report(QByteArray("discussion-tour-ready ") + QByteArray::number(residentKB()));
        else
            report((m_switched > 0 ? QByteArray("discussion-switched ") + QByteArray::number(m_switched - 1)
                                   : QByteArray("discussion-opened ") + QByteArray::number(m_opened))
                   + ' ' + QByteArray::number(m_lastFrame - began) + ' ' + QByteArray::number(residentKB())
                   + ' ' + QByteArray::number(windowThreadCpuMs() - cpuBegan));
        // Run from the event loop, so that the next step connects its own handler only after this
        // one has returned.
        QTimer::singleShot(0, this, &DiscussionTour::openNext);
    });
    m_poll.start();
}

qint64 DiscussionTour::residentKB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field is the resident size in pages: 25000 pages of 4096 bytes give 100000 KB.
    // Where the file can't be read the answer is 0.
    return fields.size() > 1 ? fields.at(1).toLongLong() * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void DiscussionTour::report(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
