#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

// Return and Enter press the button that holds the keyboard's focus in `window`, as Space does:
// down while the key is held, clicked when it is let go. The controls library's buttons answer
// Space alone on Linux and Windows. A button that handles Return itself (a Keys handler) keeps
// that; text fields, pickers and everything that is not a button are left alone.
class ReturnPressesButtons : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    explicit ReturnPressesButtons(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    // Whether `item` is a button of the controls library that can be pressed now.
    static bool pressableButton(const QQuickItem *item);

signals:
    void windowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickWindow> m_window;
    // The button a Return press went to as Space, for the release that ends it.
    QPointer<QQuickItem> m_pressed;
};
