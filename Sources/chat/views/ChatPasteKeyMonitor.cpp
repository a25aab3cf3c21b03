/*
 * Filters the application's events and turns the paste shortcut into an image attachment when the
 * key, the current screen and the clipboard all allow it. A failed test returns false, which lets
 * the event go on to its receiver; true consumes it. Without a state, events pass through.
 */
#include "chat/views/ChatPasteKeyMonitor.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>

ChatPasteKeyMonitor::ChatPasteKeyMonitor(QObject *parent)
    : QObject(parent)
{
    // Nothing installs the filter later, so the application object must exist before the monitor
    // does.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

ChatPasteKeyMonitor::~ChatPasteKeyMonitor()
{
    // instance() is null once the application object is gone, and there is then no filter to
    // remove.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void ChatPasteKeyMonitor::setState(ChatController *state)
{
    if (m_state.relink(state))
        emit stateChanged();
}

bool ChatPasteKeyMonitor::isPasteKey(int key, Qt::KeyboardModifiers modifiers)
{
    return key == Qt::Key_V && modifiers == Qt::ControlModifier;
}

std::optional<ChatPasteKeyMonitor::ImageTarget> ChatPasteKeyMonitor::pasteTarget(Screen screen)
{
    switch (screen) {
    case Screen::Chat: return ImageTarget::ChatComposer;
    case Screen::Developer: return ImageTarget::DeveloperComposer;
    default: return std::nullopt;
    }
}

bool ChatPasteKeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // A key press reaches the window first and then the focused item; deciding at the window reads
    // the clipboard once per press.
    if (event->type() != QEvent::KeyPress || !qobject_cast<QWindow *>(watched) || !m_state)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!isPasteKey(key->key(), key->modifiers()))
        return false;
    // Screen and clipboard are asked only after the key has matched, so ordinary typing does not
    // read the clipboard.
    const std::optional<ImageTarget> target = pasteTarget(m_state->core()->screen());
    if (!target || !m_state->clipboardImage())
        return false;
    m_state->pasteChatImageFromClipboard(*target);
    return true;
}
