#include "shell/PlainButton.h"

#include <QtCore/QSet>
#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlProperty>

namespace {

// The buttons alive on the main thread, so that a screen reader that starts later still learns
// what each one is. Nothing is asked of the accessibility layer while none runs: the window's
// first screen holds many buttons.
QSet<PlainButton *> &plainButtons()
{
    static QSet<PlainButton *> buttons;
    return buttons;
}

class PlainButtonAccessibility : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (!active)
            return;
        for (PlainButton *button : std::as_const(plainButtons()))
            QMetaObject::invokeMethod(button, "textChanged");
    }
};

void observeAccessibility()
{
    static PlainButtonAccessibility observer;
    static const bool installed = [] {
        QAccessible::installActivationObserver(&observer);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

PlainButton::PlainButton(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setActiveFocusOnTab(true);
    observeAccessibility();
    plainButtons().insert(this);
    connect(this, &PlainButton::textChanged, this, &PlainButton::tellAccessibility);
}

PlainButton::~PlainButton()
{
    plainButtons().remove(this);
}

void PlainButton::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void PlainButton::componentComplete()
{
    QQuickItem::componentComplete();
    tellAccessibility();
}

// The role and the name a screen reader gives the button, as the controls library's buttons tell
// them; only while one runs.
void PlainButton::tellAccessibility()
{
    if (!QAccessible::isActive() || !isComponentComplete())
        return;
    QQmlContext *context = qmlContext(this);
    if (!context)
        return;
    QQmlProperty role(this, QStringLiteral("Accessible.role"), context);
    if (role.read().toInt() != QAccessible::Button)
        role.write(int(QAccessible::Button));
    QQmlProperty name(this, QStringLiteral("Accessible.name"), context);
    // A name the view gave itself stands.
    if (name.read().toString().isEmpty() || name.read().toString() == m_lastToldName)
        name.write(m_text);
    m_lastToldName = m_text;
}

void PlainButton::setPressed(bool pointer, bool key)
{
    const bool wasPressed = isPressed();
    const bool wasDown = isDown();
    m_pointerDown = pointer;
    m_keyDown = key;
    if (isPressed() != wasPressed)
        emit pressedChanged();
    if (isDown() != wasDown)
        emit downChanged();
}

void PlainButton::setDown(bool down)
{
    const bool was = isDown();
    m_downSet = true;
    m_down = down;
    if (isDown() != was)
        emit downChanged();
}

void PlainButton::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    emit hoveredChanged();
}

void PlainButton::setVisualFocus(bool visualFocus)
{
    if (visualFocus == m_visualFocus)
        return;
    m_visualFocus = visualFocus;
    emit visualFocusChanged();
}

void PlainButton::focusInEvent(QFocusEvent *event)
{
    QQuickItem::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    setVisualFocus(reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason);
}

void PlainButton::focusOutEvent(QFocusEvent *event)
{
    QQuickItem::focusOutEvent(event);
    setVisualFocus(false);
    // A Space held while the focus leaves presses nothing.
    setPressed(m_pointerDown, false);
}

void PlainButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        if (!event->isAutoRepeat())
            setPressed(m_pointerDown, true);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat() && event->modifiers() == Qt::NoModifier)
            emit clicked();
        event->accept();
        return;
    default:
        event->ignore();
    }
}

void PlainButton::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space) {
        event->ignore();
        return;
    }
    event->accept();
    if (event->isAutoRepeat() || !m_keyDown)
        return;
    setPressed(m_pointerDown, false);
    emit clicked();
}

void PlainButton::mousePressEvent(QMouseEvent *event)
{
    // As the kit's buttons on this system: a click takes the focus, without the ring.
    forceActiveFocus(Qt::MouseFocusReason);
    setPressed(true, m_keyDown);
    event->accept();
}

void PlainButton::mouseMoveEvent(QMouseEvent *event)
{
    // Held down only while the pointer stays on it; let go elsewhere, it presses nothing.
    setPressed(contains(event->position()), m_keyDown);
    event->accept();
}

void PlainButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool press = m_pointerDown && contains(event->position());
    setPressed(false, m_keyDown);
    event->accept();
    if (press)
        emit clicked();
}

void PlainButton::mouseUngrabEvent()
{
    // A list that takes over the pointer (a drag that scrolls) leaves the button unpressed.
    setPressed(false, m_keyDown);
}

void PlainButton::hoverEnterEvent(QHoverEvent *event)
{
    setHovered(true);
    event->accept();
}

void PlainButton::hoverLeaveEvent(QHoverEvent *event)
{
    setHovered(false);
    event->accept();
}

void PlainButton::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if ((change == ItemEnabledHasChanged && !value.boolValue) || (change == ItemVisibleHasChanged && !value.boolValue)) {
        setPressed(false, false);
        setHovered(false);
    }
}
