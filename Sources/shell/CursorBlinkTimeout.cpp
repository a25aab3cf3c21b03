#include "shell/CursorBlinkTimeout.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>

#include <utility>

CursorBlinkTimeout::CursorBlinkTimeout(std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_flashTime(QGuiApplication::styleHints()->cursorFlashTime())
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(timeout);
    connect(&m_quiet, &QTimer::timeout, this, &CursorBlinkTimeout::stop);
    // A platform whose cursor does not blink has nothing to stop.
    if (m_flashTime <= 0)
        return;
    QGuiApplication::instance()->installEventFilter(this);
    m_quiet.start();
}

CursorBlinkTimeout::~CursorBlinkTimeout()
{
    if (m_stopped)
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

bool CursorBlinkTimeout::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::FocusIn:
        // Seen once per window and once per item it reaches: the timer restarts at each, cheaply.
        m_quiet.start();
        if (std::exchange(m_stopped, false))
            QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CursorBlinkTimeout::stop()
{
    m_stopped = true;
    // No flash time: the cursor stays shown and draws no more frames.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}
