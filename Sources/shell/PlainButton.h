#pragma once

#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickItem>

// A button of plain Qt Quick, for the window's first screen: it needs nothing of the controls
// library, which that screen would otherwise wait for. It behaves as the kit's buttons do: a click
// or a tap presses it and takes the focus (no ring); Tab reaches it and marks it (`visualFocus`);
// Space presses it on its release, Return and Enter at once. What it draws are its children:
//     PlainButton { text: "Refresh"; onClicked: …; Rectangle { anchors.fill: parent; border.width: visualFocus ? 2 : 0 } }
// With a screen reader on, it tells its role and its text.
class PlainButton : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Held down by the pointer or by Space; drawn down while `down`, which follows `pressed` unless
    // a view sets it (the kit's galleries show the pressed look that way).
    Q_PROPERTY(bool pressed READ isPressed NOTIFY pressedChanged)
    Q_PROPERTY(bool down READ isDown WRITE setDown NOTIFY downChanged)
    Q_PROPERTY(bool hovered READ isHovered NOTIFY hoveredChanged)
    // The focus came from the keyboard (Tab, Shift+Tab or a shortcut): the button shows its ring.
    Q_PROPERTY(bool visualFocus READ hasVisualFocus NOTIFY visualFocusChanged)

public:
    explicit PlainButton(QQuickItem *parent = nullptr);
    ~PlainButton() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool isPressed() const { return m_pointerDown || m_keyDown; }
    bool isDown() const { return m_downSet ? m_down : isPressed(); }
    void setDown(bool down);
    bool isHovered() const { return m_hovered; }
    bool hasVisualFocus() const { return m_visualFocus; }

signals:
    void textChanged();
    void pressedChanged();
    void downChanged();
    void hoveredChanged();
    void visualFocusChanged();
    void clicked();

protected:
    void componentComplete() override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void setPressed(bool pointer, bool key);
    void setHovered(bool hovered);
    void setVisualFocus(bool visualFocus);
    void tellAccessibility();

    QString m_text;
    // The name last told to a screen reader, so that a name the view sets itself is kept.
    QString m_lastToldName;
    bool m_downSet = false;
    bool m_down = false;
    bool m_pointerDown = false;
    bool m_keyDown = false;
    bool m_hovered = false;
    bool m_visualFocus = false;
};
