#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>

#include <functional>

// Lets the main thread deliver queued answers until a condition holds. Tests only: the application
// itself never waits in a nested loop.
class MainThreadWait
{
public:
    // False when `done` still does not hold after `limitMilliseconds`.
    static bool until(const std::function<bool()> &done, int limitMilliseconds = 30000)
    {
        QDeadlineTimer deadline(limitMilliseconds);
        // The thread sleeps until an event comes: a queued answer wakes it at once, and this timer
        // at least every few milliseconds, so that a condition a worker makes true without an event
        // is still seen soon. Polling without sleeping kept a processor busy for the whole wait,
        // taking it from the very tools and workers the test was waiting for.
        QTimer wake;
        wake.start(5);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            QCoreApplication::sendPostedEvents();
        }
        return true;
    }
};
