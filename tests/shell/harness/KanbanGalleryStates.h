#pragma once

#include <QtCore/QObject>

class InstallerViewModel;

namespace viewtest {

// Fills the state object with the board, agents, channels and receipts that the task board's
// gallery pages and view checks show; nothing runs. Registered for the pages as the singleton
// KanbanStates of the module Quillmere.ViewTest.
class KanbanGalleryStates : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static void registerForPages();

    // Cards in every column: one running, one scheduling, one of each receipt, automation on and
    // off, a one-shot time, a channel delivery; the agents "main" and "writer", a running channel.
    Q_INVOKABLE void showCards(InstallerViewModel *state);
    // The five empty columns, nothing loaded, the gateway offline.
    Q_INVOKABLE void showEmpty(InstallerViewModel *state);
};

} // namespace viewtest
