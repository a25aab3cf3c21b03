#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

class InstallerViewModel;
class QQuickWindow;

// Opening discussions as a user does, for the history benchmark: with QUILLMERE_DISCUSSION_TOUR=<n>
// set, once the start-up has finished it shows the chat, then selects n other discussions one
// after the other, each once the window has stopped drawing the one before; then, with
// QUILLMERE_DISCUSSION_TOUR_SWITCHES=<k>, goes k times back and forth between the last two it
// opened (each switch to a discussion whose messages are already read), and quits. With
// QUILLMERE_DISCUSSION_TOUR_NOTE set too, each discussion opened gets that text as a message of the
// assistant's (a check of the records writes so while it kills the program).
//
// Lines: "discussion-tour-ready <resident KB>" once the chat is shown and settled; "discussion-opened
// <i> <ms> <resident KB>" per discussion, the time from the selection to the last frame drawn before
// the window went quiet, with its messages shown; "discussion-switched <i> <ms> <resident KB>" per
// switch, timed the same way; "discussion-tour-finished" last. Each opening and switch line ends
// with the window thread's processor milliseconds until then (the poll's own included), which a
// busy machine changes less than the time.
class DiscussionTour : public QObject
{
    Q_OBJECT

public:
    static int wanted(); // 0: no tour

    DiscussionTour(QQuickWindow *window, InstallerViewModel *state, int discussions);
    void start();

private:
    void openNext();
    void waitUntilQuiet(bool needsMessages);
    static qint64 residentKB();
    static qint64 windowThreadCpuMs();
    static void report(const QByteArray &line);

    QPointer<QQuickWindow> m_window;
    QPointer<InstallerViewModel> m_state;
    int m_discussions = 0;
    int m_opened = -1; // -1: the chat itself
    int m_switches = 0;
    int m_switched = 0;
    QStringList m_order;
    QTimer m_poll;
    QElapsedTimer m_clock;
    qint64 m_lastFrame = 0;
    bool m_started = false;
};
