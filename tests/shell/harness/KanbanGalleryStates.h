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

    // The card editor as "Add task" opens it over the cards: the default agent, every day, the
    // last used channel.
    Q_INVOKABLE void openNewCard(InstallerViewModel *state);
    // The card editor on the one-shot card, delivering to a chosen Telegram chat with two known.
    Q_INVOKABLE void openOneShotEdit(InstallerViewModel *state);
    // The card editor on the weekly card (cron), choosing a channel where none is usable.
    Q_INVOKABLE void openCronEditWithoutChannels(InstallerViewModel *state);
    // A new card with its automation off, over the cards.
    Q_INVOKABLE void openNewCardWithoutAutomation(InstallerViewModel *state);
    // The one-shot card's editor after the card was removed meanwhile: the error under the form.
    Q_INVOKABLE void openEditOfRemovedCard(InstallerViewModel *state);
};

} // namespace viewtest
