/*
 * Walks the object tree and the visual item tree together with an explicit stack instead of
 * recursion, then returns the size of the visited set.
 */
#include "shell/ObjectCount.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

qsizetype objectCount(const QObject *root)
{
    QSet<const QObject *> seen;
    QList<const QObject *> waiting{root};
    while (!waiting.isEmpty()) {
        const QObject *object = waiting.takeLast();
        // An item can be queued as both QObject child and visual child; the second visit stops
        // here. A null root gives 0.
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        for (const QObject *child : object->children())
            waiting.append(child);
        if (const auto *item = qobject_cast<const QQuickItem *>(object)) {
            for (const QQuickItem *child : item->childItems())
                waiting.append(child);
        } else if (const auto *window = qobject_cast<const QQuickWindow *>(object)) {
            waiting.append(window->contentItem());
        }
    }
    return seen.size();
}
