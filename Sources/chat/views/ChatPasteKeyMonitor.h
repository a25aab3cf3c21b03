#pragma once

#include "chat/ChatController.h"
#include "core/FollowedObject.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Ctrl-V (Command-V on macOS) with an image on the clipboard attaches the image to the composer of
// the chat or developer screen instead of pasting into the focused text. The monitor watches the
// whole application from its creation to its end; every other key, and Ctrl-V with no image on the
// clipboard, goes on as usual, so text still pastes into the editor.
class ChatPasteKeyMonitor : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ChatController *state READ state WRITE setState NOTIFY stateChanged)

public:
    using ImageTarget = ChatController::ChatImageTarget;
    using Screen = ApplicationCore::Screen;

    explicit ChatPasteKeyMonitor(QObject *parent = nullptr);
    ~ChatPasteKeyMonitor() override;

    ChatController *state() const { return m_state.get(); }
    void setState(ChatController *state);

    // Exactly Ctrl and V: with Shift, Alt, Meta or the keypad held it is another shortcut.
    static bool isPasteKey(int key, Qt::KeyboardModifiers modifiers);
    // The composer a pasted image goes to on `screen`; none off the chat and developer screens.
    static std::optional<ImageTarget> pasteTarget(Screen screen);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void stateChanged();

private:
    FollowedObject<ChatController> m_state{this};
};
