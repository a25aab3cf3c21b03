#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <functional>

// Hands a change of `target` from a worker to the target's thread. Changes posted from one thread
// arrive in the order they were posted; none arrives once the target is gone.
template <typename Target>
void postQueuedChange(const QPointer<Target> &target, std::function<void(Target &)> change)
{
    if (!target)
        return;
    QMetaObject::invokeMethod(
        target.data(),
        [target, change = std::move(change)] {
            if (target)
                change(*target);
        },
        Qt::QueuedConnection);
}
