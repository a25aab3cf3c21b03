/*
 * Filters a window's key events and replays Return or Enter on the focused button as Space. The
 * press stores its button in m_pressed, and the release goes to that same button even if focus has
 * moved since. Returning true keeps the original key from the window.
 */
#include "shell/ReturnPressesButtons.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>

ReturnPressesButtons::ReturnPressesButtons(QObject *parent)
    : QObject(parent)
{
}

void ReturnPressesButtons::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    emit windowChanged();
}

bool ReturnPressesButtons::pressableButton(const QQuickItem *item)
{
    // Checked by class name, which needs no private Qt header.
    return item && item->inherits("QQuickAbstractButton") && item->isEnabled() && item->isVisible();
}

bool ReturnPressesButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // The keypad modifier is tolerated because the numeric Enter key carries it; Shift+Return and
    // other combinations pass through.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    // A held key's repeats press nothing more: one Return, one click.
    if (key->isAutoRepeat())
        return !m_pressed.isNull();
    if (event->type() == QEvent::KeyRelease) {
        QQuickItem *pressed = m_pressed;
        if (!pressed)
            return false;
        // Cleared before sending, since the release can run click handlers that bring further
        // events here.
        m_pressed = nullptr;
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(pressed, &release);
        return true;
    }
    QQuickItem *focused = m_window->activeFocusItem();
    if (!pressableButton(focused))
        return false;
    // The button's own answer to Return, where it has one, comes first.
    QKeyEvent own(key->type(), key->key(), key->modifiers(), key->text());
    // New events start out accepted; without this reset, each button would seem to have handled
    // Return itself.
    own.setAccepted(false);
    QCoreApplication::sendEvent(focused, &own);
    if (own.isAccepted())
        return true;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(focused, &press);
    m_pressed = focused;
    return true;
}
