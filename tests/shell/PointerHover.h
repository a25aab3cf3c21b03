#pragma once

// The pointer as a user moves it: resting over an item without a button pressed, and the tooltip
// that this brings up.
#include "support/MainThreadWait.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

namespace viewtest {

// Moves the pointer, no button pressed, into the window and then to the middle of `item`: the
// first move into a window only enters it.
inline void hoverOver(QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseMove(item->window(), QPoint(0, 0));
    QTest::mouseMove(item->window(), centre.toPoint());
}

// The tooltip on view under `root` (the window's overlay holds it), or empty when none shows.
inline QString shownToolTip(QQuickItem *root)
{
    for (QQuickItem *child : root->childItems()) {
        // A popup's item belongs to its popup, whose class tells a tooltip.
        if (child->isVisible() && child->parent() && child->parent()->inherits("QQuickToolTip"))
            return child->parent()->property("text").toString();
        const QString found = shownToolTip(child);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// Whether the tooltip `text` comes up in the window of `item` after its delay.
inline bool toolTipComesUp(QQuickItem *item, const QString &text)
{
    QQuickWindow *window = item->window();
    return MainThreadWait::until([&] { return shownToolTip(window->contentItem()) == text; }, 5000);
}

} // namespace viewtest
