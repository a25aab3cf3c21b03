/*
 * Builds boards for the Kanban tests, waits for them to settle and looks cards up again. A test
 * makes cards with card(), places them with board() and hands the columns to the controller; after
 * an action it waits on boardIdle() and reads the result with found() or columnOf(), which search
 * afresh by id. The command limits are shared state, copied when the fixture is built and restored
 * when it goes.
 */
#pragma once

#include "CronJobsFixture.h"
#include "board/KanbanJobCommands.h"

// The board's world: the scheduled jobs' fake `openclaw`, the board's own command limits put
// back afterwards, and cards seeded straight into the board.
class KanbanFixture : public CronJobsFixture
{
protected:
    ~KanbanFixture() override { KanbanJobCommands::limits() = savedKanbanLimits; }

    static KanbanCard card(const char *id, const char *title = "Write notes")
    {
        KanbanCard card;
        card.id = QString::fromUtf8(id);
        card.title = QString::fromUtf8(title);
        card.scheduleTimeZoneID = QStringLiteral("UTC");
        // Both stamps lie far in the past, so any card touched by a test shows a value above 1000.
        card.createdAt = card.updatedAt = platform::ReferenceDate{1000};
        return card;
    }
    // The default columns with the cards placed by column id.
    static QList<KanbanColumn> board(const QList<std::pair<const char *, KanbanCard>> &placed)
    {
        QList<KanbanColumn> columns = KanbanColumn::defaults();
        // Cards for the same column keep the order given. An id that matches no default column
        // drops its card without a word.
        for (const auto &[columnID, seeded] : placed)
            for (KanbanColumn &column : columns)
                if (column.id == QLatin1String(columnID))
                    column.cards.append(seeded);
        return columns;
    }
    static KanbanCard found(const BoardController &board, const char *id)
    {
        const auto location = board.kanbanCardLocation(QString::fromUtf8(id));
        // A missing card comes back as a default KanbanCard, not as a failure.
        return location ? board.kanbanColumns().at(location->column).cards.at(location->card) : KanbanCard{};
    }
    static QString columnOf(const BoardController &board, const char *id)
    {
        const auto location = board.kanbanCardLocation(QString::fromUtf8(id));
        return location ? board.kanbanColumns().at(location->column).id : QString();
    }
    bool boardIdle(const BoardController &board, const CronController &cron)
    {
        // Both id lists must be empty before the job controller is waited for; if that first wait
        // fails, the second is skipped.
        return waitUntil([&board] { return board.kanbanSchedulingCardIDs().isEmpty() && board.kanbanRunningCardIDs().isEmpty(); })
               && idle(cron);
    }
    bool boardIdle(AutomationWorld &world) { return boardIdle(world.board, world.cron); }

    KanbanJobCommands::Limits savedKanbanLimits = KanbanJobCommands::limits();
};
