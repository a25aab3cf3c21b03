#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickItem>

// Tab in a multi-line field: it moves the focus on as it does from every other control, and
// Shift+Tab back, so that the keyboard alone can always leave the field. A tab character is typed
// with Ctrl+Tab (the Control key on macOS too, where Ctrl stands for Command).
//     TextArea { id: area; Keys.onTabPressed: event => event.accepted = FieldKeys.moveFocusOnTab(area, event.key, event.modifiers)
//                Keys.onBacktabPressed: event => event.accepted = FieldKeys.moveFocusOnTab(area, event.key, event.modifiers) }
class FieldKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // For Tab or Shift+Tab: gives the focus to the next (previous) control of `field`'s focus chain
    // and answers true. For Ctrl+Tab: types a tab into `field` in place of its selection, unless it
    // is read-only, and answers true. Any other key is left to the field: false.
    Q_INVOKABLE static bool moveFocusOnTab(QQuickItem *field, int key, int modifiers);
};
