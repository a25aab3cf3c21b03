// The board screen's passes over a board of 1,000 and 10,000 cards: every column filtered under a
// search and the issue count of the readiness panel. Ten times the cards should take about ten
// times as long.
#include "board/views/KanbanScreenRules.h"

#include <benchmark/benchmark.h>

namespace {

// The remainders by 3, 2 and 5 mix the card kinds in a pattern that repeats every 30 cards: card 0
// has the agent writer, a job and the telegram channel, while card 7 has main, no job and "last".
QList<KanbanColumn> kanbanBenchBoard(int cards)
{
    QList<KanbanColumn> columns = KanbanColumn::defaults();
    for (int index = 0; index < cards; ++index) {
        KanbanCard card;
        card.id = QStringLiteral("kanban-card-%1").arg(index);
        card.title = QStringLiteral("Task %1").arg(index);
        card.detail = QStringLiteral("Details of task %1 for the weekly review").arg(index);
        card.agentID = index % 3 == 0 ? QStringLiteral("writer") : QStringLiteral("main");
        card.cronJobID = index % 2 == 0 ? QStringLiteral("job-%1").arg(index) : QString();
        card.deliveryMode = index % 5 == 0 ? QStringLiteral("channel") : QStringLiteral("last");
        card.deliveryChannel = index % 5 == 0 ? QStringLiteral("telegram") : QStringLiteral("last");
        // Deals the cards out in turn, so the columns receive equal shares to within one card. The
        // remainder needs at least one default column.
        columns[index % columns.size()].cards.append(card);
    }
    return columns;
}

// Lists main as the only agent, so the third of the cards that name writer refer to an agent
// missing here; telegram, the one channel, is running.
KanbanScreenRules::Context kanbanBenchContext()
{
    AgentInfo main;
    main.id = QStringLiteral("main");
    ChannelInfo telegram;
    telegram.id = QStringLiteral("telegram");
    telegram.running = true;
    return {{main}, false, {telegram}, {}};
}

void filterAndCountTheBoard(benchmark::State &state)
{
    const QList<KanbanColumn> board = kanbanBenchBoard(int(state.range(0)));
    const KanbanScreenRules::Context context = kanbanBenchContext();
    // Every card's detail contains "weekly", so the search text alone rules out no card.
    const KanbanScreenRules::ViewSettings settings{QStringLiteral("weekly"), QStringLiteral("Issues"), false};
    for (auto _ : state) {
        for (const KanbanColumn &column : board)
            benchmark::DoNotOptimize(KanbanScreenRules::filteredKanbanCards(column, settings, context));
        benchmark::DoNotOptimize(KanbanScreenRules::kanbanIssueCount(board, context));
    }
    // Counts a card once per iteration, though the filter and the issue count are each given the
    // whole board.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(filterAndCountTheBoard)->ArgName("cards")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
