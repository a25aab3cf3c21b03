// No controller calls its dependencies while it is being made. The root fills the tables with
// functions that reach other controllers, some of which are made after the one being built, so a
// table called from a constructor would reach an object that does not exist yet. Each controller
// is built here with a table whose every function (and every function of a table nested in it)
// records a failure when called.
#include "agents/AgentsController.h"
#include "agents/SkillsController.h"
#include "automation/CronController.h"
#include "channels/ChannelsController.h"
#include "chat/ChatController.h"
#include "core/ApplicationCore.h"
#include "developer/DeveloperController.h"
#include "goals/controller/GoalsController.h"
#include "home/HomeController.h"
#include "install/InstallController.h"
#include "modelchoice/LocalModelsController.h"
#include "modelchoice/ModelsController.h"
#include "updates/UpdatesController.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace {

template <typename Table>
Table failingTable(const char *table);

// Stands in for every member of a table: it turns into a function that records a failure naming
// the table when called, or into a failing table when the member is a table itself.
struct FailingMember
{
    const char *table;

    template <typename Function>
    struct Failing
    {
    };
    template <typename Result, typename... Arguments>
    struct Failing<std::function<Result(Arguments...)>>
    {
        static std::function<Result(Arguments...)> make(const char *table)
        {
            return [table](Arguments...) -> Result {
                ADD_FAILURE() << table << ": a member was called while its controller was being made";
                if constexpr (std::is_void_v<Result>)
                    return;
                else if constexpr (std::is_default_constructible_v<Result>)
                    return Result{};
                else
                    throw std::logic_error("a table called during construction");
            };
        }
    };

    template <typename Member>
    operator Member() const
    {
        if constexpr (requires { Failing<Member>::make(table); })
            return Failing<Member>::make(table);
        else if constexpr (std::is_aggregate_v<Member>)
            return failingTable<Member>(table);
        else
            return Member{};
    }
};

template <typename Table, std::size_t... Index>
constexpr bool initializesMembers(std::index_sequence<Index...>)
{
    return requires { Table{((void)Index, FailingMember{})...}; };
}

// How many members the table has: the most initialisers it accepts (a member-convertible
// initialiser fills one member each, never a nested table's members).
template <typename Table, std::size_t Count = 0>
constexpr std::size_t memberCount()
{
    if constexpr (Count > 96 || !initializesMembers<Table>(std::make_index_sequence<Count + 1>()))
        return Count;
    else
        return memberCount<Table, Count + 1>();
}

template <typename Table, std::size_t... Index>
Table failingTableOf(const char *table, std::index_sequence<Index...>)
{
    return Table{((void)Index, FailingMember{table})...};
}

template <typename Table>
Table failingTable(const char *table)
{
    static_assert(std::is_aggregate_v<Table>);
    return failingTableOf<Table>(table, std::make_index_sequence<memberCount<Table>()>());
}

TEST(ConstructionOrder, NoControllerCallsItsTableWhileItIsMade)
{
    ApplicationCore core(nullptr);
    // A table that is filled must fail when called, or the check below proves nothing.
    {
        const auto probe = failingTable<UpdatesController::Dependencies>("probe");
        ASSERT_TRUE(probe.refreshVersions && probe.runStep);
        testing::TestPartResultArray failures;
        {
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            probe.refreshVersions();
        }
        ASSERT_EQ(failures.size(), 1);
    }

    LocalModelsController localModels(core, failingTable<LocalModelsController::Dependencies>("local models"));
    ModelsController models(core, localModels, failingTable<ModelsController::Dependencies>("models"));
    SkillsController skills;
    ChannelsController channels(core);
    AgentsController agents(models, failingTable<AgentsController::Dependencies>("agents"));
    CronController cron(core, agents, channels);
    UpdatesController updates(core, models, failingTable<UpdatesController::Dependencies>("updates"));
    ChatController chat(core, models, localModels, failingTable<ChatDeveloperWorkspace>("chat's developer workspace"),
                        failingTable<ChatController::Dependencies>("chat"));
    DeveloperController developer(core, chat, models, localModels,
                                  failingTable<DeveloperController::Dependencies>("developer"));
    GoalsController goals(core, chat, models, localModels, failingTable<GoalsController::Dependencies>("goals"));
    InstallController install(core, models, localModels, updates, failingTable<InstallController::Dependencies>("install"));
    HomeController home(core, models, chat, skills, channels, cron, updates,
                        failingTable<HomeController::Dependencies>("home"));
}

} // namespace
