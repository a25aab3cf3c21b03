#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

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
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents();
        }
        return true;
    }
};
