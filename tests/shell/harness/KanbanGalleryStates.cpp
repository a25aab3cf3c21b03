/*
 * Fills an InstallerViewModel with canned board data so that pages can show the task board and its
 * editor without a gateway or real jobs. Two base states replace the board, receipts, agents and
 * channels: one with eight cards, one empty. The editor states build on the card state: they lay
 * down the cards, adjust them through the board's setters, and then open the editor. Order matters
 * there, since the editor is handed a copy or reference of a card as the board holds it at that
 * moment. Card ids tie the cards, receipts, running set and scheduling set together.
 */
#include "shell/harness/KanbanGalleryStates.h"

#include "shell/InstallerViewModel.h"

#include <QtQml/qqml.h>

namespace viewtest {

namespace {

// Gives a card the fields the gallery cards share; callers then override only what sets their card
// apart. The timestamps are fixed, so two runs show the same dates.
KanbanCard kanbanGalleryCard(const char *id, const char *title, const char *detail = "")
{
    KanbanCard card;
    card.id = QString::fromUtf8(id);
    card.title = QString::fromUtf8(title);
    card.detail = QString::fromUtf8(detail);
    card.scheduleTimeZoneID = QStringLiteral("Europe/Zurich");
    card.createdAt = platform::ReferenceDate{787741500};
    card.updatedAt = platform::ReferenceDate{787829400};
    return card;
}

// Builds the receipt of one run of the card with this id. The id must equal a card's id, because
// sourceID is the only link between the two. `seconds` is the run's length, so 42.5 puts
// finishedAt 42.5 seconds after startedAt.
AutomationReceipt kanbanGalleryReceipt(const char *cardID, AutomationReceipt::Status status, double seconds)
{
    AutomationReceipt receipt;
    receipt.id = QUuid::createUuid();
    receipt.source = AutomationReceipt::Source::kanban;
    receipt.sourceID = QString::fromUtf8(cardID);
    receipt.title = receipt.sourceID;
    receipt.status = status;
    receipt.startedAt = platform::ReferenceDate{787829000};
    receipt.agentID = QStringLiteral("main");
    receipt.destination = QStringLiteral("Last used channel");
    // A running receipt has no end yet, so its `seconds` is ignored. An unknown one does get an
    // end, but neither an error nor a summary below.
    if (status != AutomationReceipt::Status::running)
        receipt.finishedAt = receipt.startedAt.addingSeconds(seconds);
    if (status == AutomationReceipt::Status::failed)
        receipt.error = QStringLiteral("Gateway not reachable.");
    else if (status == AutomationReceipt::Status::succeeded)
        receipt.summary = QStringLiteral("Drafted the release notes.");
    return receipt;
}

} // namespace

void KanbanGalleryStates::registerForPages()
{
    // The static local runs the lambda once per process, so calling this again does not register
    // the type twice. The QML engine owns the object that the factory returns.
    static const bool registered = [] {
        qmlRegisterSingletonType<KanbanGalleryStates>("Quillmere.ViewTest", 1, 0, "KanbanStates",
                                                      [](QQmlEngine *, QJSEngine *) -> QObject * { return new KanbanGalleryStates; });
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

// A search, list filter or hidden completed column left over from earlier use of the same state
// object could hide the canned cards, so both base states start by resetting them.
void clearKanbanViewSettings(InstallerViewModel *state)
{
    state->board()->setKanbanSearchQuery(QString());
    state->board()->setKanbanListFilter(QStringLiteral("All"));
    state->board()->setKanbanHideCompleted(false);
}

} // namespace

// Builds the cards first, places them in columns, and then sets the running ids, scheduling ids
// and receipts that refer to them by id. A renamed card id must be changed in all of these, and in
// the editor states that look up "launch" and "weekly".
void KanbanGalleryStates::showCards(InstallerViewModel *state)
{
    clearKanbanViewSettings(state);
    KanbanCard idea = kanbanGalleryCard("idea", "Collect feedback", "Read the forum threads from this week.");
    idea.cronEnabled = false;
    idea.priority = QStringLiteral("Low");
    KanbanCard weekly = kanbanGalleryCard("weekly", "Weekly digest", "Summarise the week's notes for the team.");
    weekly.scheduleKind = QStringLiteral("cron");
    // Mondays at 09:00, to be read with the card's own time zone, Europe/Zurich.
    weekly.reviewSchedule = QStringLiteral("0 9 * * 1");
    weekly.cronJobID = QStringLiteral("job-weekly");
    weekly.agentID = QStringLiteral("writer");
    weekly.deliveryMode = QStringLiteral("channel");
    weekly.deliveryChannel = QStringLiteral("telegram");
    weekly.deliveryTo = QStringLiteral("42");
    KanbanCard launch = kanbanGalleryCard("launch", "Prepare launch post");
    launch.priority = QStringLiteral("Urgent");
    launch.scheduleKind = QStringLiteral("at");
    // The one-shot time carries its own offset: 09:00 at +01:00 is 08:00 UTC.
    launch.reviewSchedule = QStringLiteral("2026-12-14T09:00:00+01:00");
    KanbanCard drafting = kanbanGalleryCard("drafting", "Draft release notes", "From the merged pull requests.");
    drafting.priority = QStringLiteral("High");
    drafting.cronJobID = QStringLiteral("job-drafting");
    KanbanCard failing = kanbanGalleryCard("failing", "Check the backups");
    failing.cronEnabled = false;
    // "ops" is not among the agents loaded below, which are only "main" and "writer", so this card
    // names an agent that the list does not have.
    failing.agentID = QStringLiteral("ops");
    KanbanCard review = kanbanGalleryCard("review", "Release notes", "Ready for a read.");
    review.deliveryMode = QStringLiteral("none");
    review.deliveryChannel = QStringLiteral("none");
    review.cronJobID = QStringLiteral("job-review");
    KanbanCard unknown = kanbanGalleryCard("unknown", "Tidy the inbox");
    unknown.cronJobID = QStringLiteral("job-unknown");
    KanbanCard shipped = kanbanGalleryCard("shipped", "Ship 1.2");
    shipped.cronEnabled = false;

    // The indexes below need defaults() to return at least five columns. Within column 1 the order
    // matters too: openOneShotEdit and openEditOfRemovedCard reach "launch" as the second card of
    // that column.
    QList<KanbanColumn> columns = KanbanColumn::defaults();
    columns[0].cards = {idea};
    columns[1].cards = {weekly, launch};
    columns[2].cards = {drafting, failing};
    columns[3].cards = {review, unknown};
    columns[4].cards = {shipped};
    state->board()->setKanbanColumns(columns);
    state->board()->setKanbanRunningCardIDs({QStringLiteral("drafting")});
    state->board()->setKanbanSchedulingCardIDs({QStringLiteral("launch")});
    // One receipt for each status used here. The cards "idea", "weekly", "launch" and "shipped"
    // have none, so the board also shows cards without a run.
    state->cron()->setAutomationReceipts({kanbanGalleryReceipt("drafting", AutomationReceipt::Status::running, 0),
                                  kanbanGalleryReceipt("review", AutomationReceipt::Status::succeeded, 42.5),
                                  kanbanGalleryReceipt("failing", AutomationReceipt::Status::failed, 3.2),
                                  kanbanGalleryReceipt("unknown", AutomationReceipt::Status::unknown, 660)});
    state->board()->setKanbanStatus(QStringLiteral("Running Draft release notes with main..."));

    AgentInfo main;
    main.id = QStringLiteral("main");
    main.isDefault = true;
    AgentInfo writer;
    writer.id = QStringLiteral("writer");
    writer.identityName = QStringLiteral("Scribe");
    state->agents()->agentsModel()->setAgents({main, writer});
    state->agents()->setAgentsStatus(QStringLiteral("2 agents"));
    ChannelInfo telegram;
    telegram.id = QStringLiteral("telegram");
    telegram.label = QStringLiteral("Telegram");
    telegram.running = true;
    state->channels()->setChannels({telegram});
    state->core()->setGatewayIsRunning(true);
}

void KanbanGalleryStates::showEmpty(InstallerViewModel *state)
{
    clearKanbanViewSettings(state);
    state->board()->setKanbanColumns(KanbanColumn::defaults());
    state->board()->setKanbanRunningCardIDs({});
    state->board()->setKanbanSchedulingCardIDs({});
    state->cron()->setAutomationReceipts({});
    state->board()->setKanbanStatus(QStringLiteral("Ready"));
    state->agents()->agentsModel()->setAgents({});
    state->channels()->setChannels({});
    state->core()->setGatewayIsRunning(false);
}

namespace {

// The cards with their lists as loaded, so that opening the editor asks for nothing.
void showKanbanEditorGround(KanbanGalleryStates &states, InstallerViewModel *state)
{
    states.showCards(state);
    state->channels()->setChannelsStatus(QStringLiteral("1 configured"));
    // Two of the three destinations are Telegram ones, and "-100777" is the one that
    // openOneShotEdit puts on its card. The last field is optional, and only the first entry fills
    // it.
    state->channels()->setCronDeliveryDestinations(
        {{QStringLiteral("telegram:5551234"), QStringLiteral("telegram"), QStringLiteral("5551234"), QStringLiteral("Ada Lovelace"),
          QStringLiteral("@ada")},
         {QStringLiteral("discord:general"), QStringLiteral("discord"), QStringLiteral("general"), QStringLiteral("General"),
          std::nullopt},
         {QStringLiteral("telegram:-100777"), QStringLiteral("telegram"), QStringLiteral("-100777"), QStringLiteral("Family group"),
          std::nullopt}});
}

// Opens the editor on a card that is already on the board. The id must exist there, because the
// location is used without a check for an empty result.
void editKanbanGalleryCard(InstallerViewModel *state, const QString &cardID)
{
    const auto location = state->board()->kanbanCardLocation(cardID);
    const KanbanColumn &column = state->board()->kanbanColumns().at(location->column);
    state->board()->beginEditKanbanCard(column.cards.at(location->card), column.id);
}

} // namespace

void KanbanGalleryStates::openNewCard(InstallerViewModel *state)
{
    showKanbanEditorGround(*this, state);
    state->board()->beginCreateKanbanCard(QStringLiteral("ready"));
}

void KanbanGalleryStates::openOneShotEdit(InstallerViewModel *state)
{
    showKanbanEditorGround(*this, state);
    QList<KanbanColumn> columns = state->board()->kanbanColumns();
    // This changes a local copy of the columns. The board sees the new detail and delivery only
    // after setKanbanColumns, which must therefore come before the editor opens on the card.
    KanbanCard &launch = columns[1].cards[1];
    launch.detail = QStringLiteral("Post the launch notes in the family group before breakfast.");
    launch.deliveryMode = QStringLiteral("channel");
    launch.deliveryChannel = QStringLiteral("telegram");
    launch.deliveryTo = QStringLiteral("-100777");
    state->board()->setKanbanColumns(columns);
    editKanbanGalleryCard(state, QStringLiteral("launch"));
}

void KanbanGalleryStates::openCronEditWithoutChannels(InstallerViewModel *state)
{
    showKanbanEditorGround(*this, state);
    editKanbanGalleryCard(state, QStringLiteral("weekly"));
    // The channels go only after the editor has opened on the weekly card, which still carries
    // "telegram" and "42". Clearing the editor's own channel and target afterwards leaves the card
    // on the board unchanged, and the delivery mode is not touched.
    state->channels()->setChannels({});
    state->board()->setKanbanEditorDeliveryChannel(QString());
    state->board()->setKanbanEditorDeliveryTo(QString());
}

void KanbanGalleryStates::openNewCardWithoutAutomation(InstallerViewModel *state)
{
    openNewCard(state);
    // The editor fields are set after openNewCard, since they belong to the editor it has just
    // opened.
    state->board()->setKanbanEditorTitle(QStringLiteral("Collect feedback"));
    state->board()->setKanbanEditorCronEnabled(false);
}

void KanbanGalleryStates::openEditOfRemovedCard(InstallerViewModel *state)
{
    openOneShotEdit(state);
    state->board()->setKanbanEditorDeliveryMode(QStringLiteral("none"));
    QList<KanbanColumn> columns = state->board()->kanbanColumns();
    // Takes "launch" off the board while its editor stays open, so the save below looks for a card
    // that is gone. Removing it before opening would leave editKanbanGalleryCard nothing to find.
    columns[1].cards.removeAt(1);
    state->board()->setKanbanColumns(columns);
    state->board()->saveKanbanTaskEditor();
}

} // namespace viewtest

