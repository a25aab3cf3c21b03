#pragma once

#include <QtCore/QObject>

class InstallerViewModel;

namespace viewtest {

// Puts the chat into the states its gallery pages show: a conversation of every kind of message,
// and a project whose memory panel has a brief, pins and notes. Registered for the pages as the
// singleton ChatStates of the module Quillmere.ViewTest.
class ChatGalleryStates : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static void registerForPages();

    // A question with an attached picture, a formatted reply, a pinned message, a tool reply with
    // its details, and a failed turn.
    Q_INVOKABLE void showConversation(InstallerViewModel *state);
    // The conversation filed in a project with a brief, two pins and a saved note.
    Q_INVOKABLE void showProjectMemory(InstallerViewModel *state);
};

} // namespace viewtest
