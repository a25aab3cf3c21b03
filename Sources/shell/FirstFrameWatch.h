#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickWindow>

// Says once, on the main thread, that a window has put a frame on screen since it was given to the
// watch: the window's first frame, or the first to show what was built after it. Work the frame
// does not need waits for it rather than delaying it. A window that shows no frame (minimized, or
// on a display that never exposes it) still hears it, after `fallbackMs`.
class FirstFrameWatch : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(int fallbackMs READ fallbackMs WRITE setFallbackMs NOTIFY fallbackMsChanged)
    // Becomes true once, after that frame (or the fallback).
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)

public:
    explicit FirstFrameWatch(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    int fallbackMs() const { return m_fallback.interval(); }
    void setFallbackMs(int milliseconds);
    bool isShown() const { return m_shown; }

signals:
    void windowChanged();
    void fallbackMsChanged();
    void shownChanged();

private:
    void announce();

    QPointer<QQuickWindow> m_window;
    QTimer m_fallback;
    bool m_shown = false;
};
