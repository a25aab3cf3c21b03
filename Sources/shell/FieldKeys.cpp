/*
 * Handles Tab for a text field through its properties and invokable methods by name, so the
 * field's C++ type needn't be known.
 */
#include "shell/FieldKeys.h"

#include <QtQuick/QQuickItem>

bool FieldKeys::moveFocusOnTab(QQuickItem *field, int key, int modifiers)
{
    if (!field || (key != Qt::Key_Tab && key != Qt::Key_Backtab))
        return false;
#ifdef Q_OS_MACOS
    // Qt swaps the two on macOS: Meta is the Control key there.
    constexpr Qt::KeyboardModifier typesTab = Qt::MetaModifier;
#else
    constexpr Qt::KeyboardModifier typesTab = Qt::ControlModifier;
#endif
    if (key == Qt::Key_Tab && (modifiers & typesTab)) {
        if (field->property("readOnly").toBool())
            return true;
        // Read before the removal, which collapses the selection.
        const int start = field->property("selectionStart").toInt();
        QMetaObject::invokeMethod(field, "remove", Q_ARG(int, start), Q_ARG(int, field->property("selectionEnd").toInt()));
        QMetaObject::invokeMethod(field, "insert", Q_ARG(int, start), Q_ARG(QString, QStringLiteral("\t")));
        return true;
    }
    const bool forward = key == Qt::Key_Tab;
    QQuickItem *next = field->nextItemInFocusChain(forward);
    if (next && next != field)
        next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // True even with no other control to go to, so no tab gets typed.
    return true;
}
