/*
 * Turns two possible events, a swapped frame and a timeout, into a single shownChanged.
 * setWindow() arms both, and whichever comes first runs announce(), which disarms the other.
 */
#include "shell/FirstFrameWatch.h"

namespace {

constexpr int defaultFallbackMs = 1500;

} // namespace

FirstFrameWatch::FirstFrameWatch(QObject *parent)
    : QObject(parent)
{
    m_fallback.setSingleShot(true);
    m_fallback.setInterval(defaultFallbackMs);
    connect(&m_fallback, &QTimer::timeout, this, &FirstFrameWatch::announce);
}

void FirstFrameWatch::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    emit windowChanged();
    // Once shown, a new window is stored but no longer watched.
    if (!m_window || m_shown)
        return;
    // The render thread swaps the frame; the queued call brings the news to this object's thread.
    connect(m_window, &QQuickWindow::frameSwapped, this, &FirstFrameWatch::announce, Qt::QueuedConnection);
    m_fallback.start();
}

void FirstFrameWatch::setFallbackMs(int milliseconds)
{
    if (milliseconds == m_fallback.interval())
        return;
    m_fallback.setInterval(milliseconds);
    emit fallbackMsChanged();
}

void FirstFrameWatch::announce()
{
    // A queued frame call may still arrive after the timeout has announced, so a repeat must do
    // nothing.
    if (m_shown)
        return;
    m_shown = true;
    m_fallback.stop();
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    emit shownChanged();
}
