// The rules of the sidebar and the top bar, without drawing anything: which entries each level
// shows and which one is marked, the version card, the backend switch's binding and the colour of
// the status line.
#include "StateObjectFixture.h"

#include "shell/AdvancedNavigationPreference.h"
#include "shell/ScreenPlaceholder.h"
#include "shell/SidebarModel.h"
#include "shell/TopBarModel.h"
#include "support/FakeToolFolder.h"

#include "maintenance/OpenClawRuntimeMaintenance.h"

#include <QtCore/QMetaEnum>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <future>
#include <thread>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

using Screen = InstallerViewModel::Screen;
using InferenceMode = InstallerViewModel::InferenceMode;
using Tone = TopBarModel::StatusTone;

// Reads the sidebar only through its model roles, so the tests see what a view bound to it would
// see. The model tester watches the same model in Fatal mode: a breach of Qt's item model
// contract, such as wrong row signals when the level changes, stops the test run even where no
// expectation looks for it.
class NavigationModelsTest : public StateObjectFixture
{
protected:
    // The `role` text of every shown entry, or only of those where `onlyWhere` holds.
    QStringList column(int role, int onlyWhere = -1) const
    {
        QStringList result;
        for (int row = 0; row < sidebar.rowCount(); ++row) {
            // A negative `onlyWhere` means no filter. Item roles start at zero, so -1 cannot
            // collide with a real one.
            if (onlyWhere < 0 || sidebar.index(row).data(onlyWhere).toBool())
                result.append(sidebar.index(row).data(role).toString());
        }
        return result;
    }
    QStringList titles() const { return column(SidebarModel::TitleRole); }
    // Takes the section text only from rows flagged as starting one, so a section with several
    // entries gives one label.
    QStringList sectionLabels() const { return column(SidebarModel::SectionRole, SidebarModel::StartsSectionRole); }
    // A list rather than a single title, so that two entries marked at once would show up as a
    // failure.
    QStringList marked() const { return column(SidebarModel::TitleRole, SidebarModel::ActiveRole); }

    // Members are destroyed in reverse order: the tester goes before the model it watches, and the
    // model before the state object whose raw pointer it was given. Keep this order when adding
    // members.
    std::unique_ptr<InstallerViewModel> state = makeState();
    SidebarModel sidebar;
    QAbstractItemModelTester tester{&sidebar, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(NavigationModelsTest, EachLevelShowsItsEntriesInOrder)
{
    // No level is set first, so this also checks that a new model starts with the essentials.
    sidebar.setState(state.get());
    EXPECT_EQ(titles(), (QStringList{u"Home"_s, u"Install"_s, u"Updates"_s, u"OpenClaw Chat"_s, u"Routed Chat · BETA"_s, u"Goals"_s,
                                     u"Developer"_s, u"Models"_s, u"Channels"_s, u"Cron Jobs"_s, u"Quillmere Board"_s, u"Help"_s,
                                     u"Uninstall"_s}));
    EXPECT_EQ(sectionLabels(), (QStringList{u"Start"_s, u"Work"_s, u"Configure"_s, u"Automate"_s, u"Support"_s}));

    // The thirteen entries become sixteen: Skills and Agents go between Channels and Cron Jobs,
    // and Control Center goes before Help. The others keep their order, and one more label,
    // "Advanced", appears between Automate and Support.
    sidebar.setAdvanced(true);
    EXPECT_EQ(titles(), (QStringList{u"Home"_s, u"Install"_s, u"Updates"_s, u"OpenClaw Chat"_s, u"Routed Chat · BETA"_s, u"Goals"_s,
                                     u"Developer"_s, u"Models"_s, u"Channels"_s, u"Skills"_s, u"Agents"_s, u"Cron Jobs"_s,
                                     u"Quillmere Board"_s, u"Control Center"_s, u"Help"_s, u"Uninstall"_s}));
    EXPECT_EQ(sectionLabels(), (QStringList{u"Start"_s, u"Work"_s, u"Configure"_s, u"Automate"_s, u"Advanced"_s, u"Support"_s}));
}

TEST_F(NavigationModelsTest, MarksTheEntryOfTheScreenOnViewAtMostOnce)
{
    sidebar.setState(state.get());
    // Several screens can share one entry: Options, Install and Ready all mark "Install". The
    // entry titled "Control Center" belongs to Screen::CommandCenter, while Screen::ControlCenter
    // marks nothing even at the advanced level. A screen whose entry the current level hides, such
    // as Skills among the essentials, leaves the list empty.
    const struct
    {
        Screen screen;
        bool advanced;
        QStringList marked;
    } cases[] = {
        {Screen::Home, false, {u"Home"_s}},
        {Screen::Options, false, {u"Install"_s}},
        {Screen::Install, false, {u"Install"_s}},
        {Screen::Ready, false, {u"Install"_s}},
        {Screen::RoutedChat, false, {u"Routed Chat · BETA"_s}},
        {Screen::UninstallCenter, false, {u"Uninstall"_s}},
        {Screen::ControlCenter, true, {}},
        {Screen::UsageCenter, true, {}},
        {Screen::Onboarding, true, {}},
        {Screen::CommandCenter, false, {}},
        {Screen::CommandCenter, true, {u"Control Center"_s}},
        {Screen::Skills, false, {}},
        {Screen::Skills, true, {u"Skills"_s}},
    };
    // One model serves all the rows, so each row also proves that the mark of the row before it
    // has gone.
    for (const auto &row : cases) {
        sidebar.setAdvanced(row.advanced);
        state->core()->setScreen(row.screen);
        EXPECT_EQ(marked(), row.marked) << QMetaEnum::fromType<Screen>().valueToKey(int(row.screen))
                                        << (row.advanced ? " (advanced)" : " (essentials)");
    }
}

TEST_F(NavigationModelsTest, EntriesOpenTheirScreenAndTheLevelNeverChangesIt)
{
    sidebar.setState(state.get());
    sidebar.setAdvanced(true);
    // Rows are looked up by title because they shift with the level: Skills is row 9 here, and
    // among the essentials row 9 is Cron Jobs.
    const int skills = int(titles().indexOf(u"Skills"_s));
    sidebar.activate(skills);
    EXPECT_EQ(state->core()->screen(), Screen::Skills);

    // Going back to the essentials removes the row of the screen on view. The screen stays open
    // and simply has no marked entry.
    sidebar.setAdvanced(false);
    EXPECT_EQ(state->core()->screen(), Screen::Skills);
    EXPECT_TRUE(marked().isEmpty());

    // "Install" starts a full installation afresh whatever was chosen before: the mode, the two
    // steps it resets and the look for an installed OpenClaw, on the options screen.
    FakeToolFolder bin;
    // The fake folder has to lead PATH before "Install" is activated, or the look for OpenClaw
    // could find a copy on the machine running the test.
    bin.putFirstOnPath();
    bin.tool(u"openclaw"_s).reply({.output = "OpenClaw 2026.9.6"});
    // Each value set here differs from the one expected after activation, so none of the checks
    // can pass on a leftover. The Node status is the counterpart: it is not one of the two steps
    // reset and must still say "FAIL" afterwards.
    state->setMode(InstallerViewModel::InstallMode::LLMOnly);
    state->install()->setStatusModel(u"FAIL"_s);
    state->install()->setStatusOpenClawCheck(u"SKIP"_s);
    state->install()->setStatusNode(u"FAIL"_s);
    state->models()->setHasExistingOpenClawSetup(false);
    sidebar.activate(int(titles().indexOf(u"Install"_s)));
    EXPECT_EQ(state->core()->screen(), Screen::Options);
    EXPECT_EQ(state->mode(), InstallerViewModel::InstallMode::FullInstall);
    EXPECT_EQ(state->install()->statusModel(), u"PENDING"_s);
    EXPECT_EQ(state->install()->statusOpenClawCheck(), u"PENDING"_s);
    EXPECT_EQ(state->install()->statusNode(), u"FAIL"_s);
    // The mode, screen and step statuses are expected as soon as activate() returns. The result of
    // the look for OpenClaw is read only after settling, because it arrives later.
    settle();
    EXPECT_TRUE(state->models()->hasExistingOpenClawSetup());
    sidebar.activate(int(titles().indexOf(u"Help"_s)));
    EXPECT_EQ(state->core()->screen(), Screen::HealthCenter);
    // A row past the end is ignored, so the screen opened just before stays on view.
    sidebar.activate(99);
    EXPECT_EQ(state->core()->screen(), Screen::HealthCenter);
}

TEST_F(NavigationModelsTest, VersionLabelAndDot)
{
    // Blank text counts as still checking. The label is trimmed and a leading lower-case "v" is
    // not doubled, so "  v2026.9.6 \n" gives "v2026.9.6"; a capital "V" is kept, which gives
    // "vV2026.9.6". The missing flag compares the untrimmed text, so " Not installed " has the
    // same label as "Not installed" but does not set it.
    const struct
    {
        const char *installed;
        const char *label;
        bool missing;
    } cases[] = {
        {"", "Checking...", false},
        {"  \n", "Checking...", false},
        {"Checking...", "Checking...", false},
        {"Not installed", "Not installed", true},
        {" Not installed ", "Not installed", false},
        {"2026.9.6", "v2026.9.6", false},
        {"  v2026.9.6 \n", "v2026.9.6", false},
        {"V2026.9.6", "vV2026.9.6", false},
    };
    sidebar.setState(state.get());
    for (const auto &row : cases) {
        state->core()->setOpenclawInstalledVersion(QString::fromUtf8(row.installed));
        EXPECT_EQ(sidebar.versionLabel(), QString::fromUtf8(row.label)) << row.installed;
        EXPECT_EQ(sidebar.versionMissing(), row.missing) << row.installed;
    }
}

TEST_F(NavigationModelsTest, TheNavigationLevelIsKeptAcrossLaunches)
{
    // Each line builds a new preference object, so a value read back must have come from the store
    // and not from a member of the object that set it.
    EXPECT_FALSE(AdvancedNavigationPreference().value());
    AdvancedNavigationPreference().setValue(true);
    EXPECT_TRUE(preferences().get(AdvancedNavigationPreference::key));
    EXPECT_TRUE(AdvancedNavigationPreference().value());
}

TEST_F(NavigationModelsTest, EveryScreenHasATitleAndASummary)
{
    const QMetaEnum screens = QMetaEnum::fromType<Screen>();
    // Walks the enumeration through its meta-object, so a screen added later is checked without
    // touching this test.
    for (int index = 0; index < screens.keyCount(); ++index) {
        const auto text = ScreenPlaceholder::text(Screen(screens.value(index)));
        EXPECT_FALSE(text.title.isEmpty() || text.summary.isEmpty()) << screens.key(index);
    }
}

// Drives the top bar against a real state object, with the backend switch's actions replaced by
// functions that append to `calls`. The order of that list is what the binding tests check.
class TopBarModelTest : public StateObjectFixture
{
protected:
    void SetUp() override
    {
        // Copying machine details in the status line test would otherwise write to the clipboard
        // of whoever runs the tests.
        state->core()->clipboard = std::make_shared<SilentClipboard>();
        bar.setState(state.get());
    }

    // Fake switch actions that record what the binding called.
    void unblock(bool signInAfterSelecting = false)
    {
        // The three functions are, in order, whether the switch is blocked, the selection and the
        // apply step. The selection runs its continuation before returning, so `calls` is complete
        // once chooseBackend() returns and the tests need no waiting.
        bar.setBackendActions({
            [] { return false; },
            [this, signInAfterSelecting](InferenceMode mode, std::function<void()> selected) {
                calls.append(QStringLiteral("select ") + InstallerViewModel::rawValue(mode));
                // The fake has to change the mode itself, since the pill takes its text from the
                // state object.
                state->models()->setInferenceMode(mode);
                if (signInAfterSelecting)
                    state->models()->setCloudProviderAuthConfigured(true);
                selected();
            },
            [this] { calls.append(QStringLiteral("apply")); },
        });
    }

    class SilentClipboard : public TextClipboard
    {
    public:
        void setPlainText(const QString &) override {}
    };

    std::unique_ptr<InstallerViewModel> state = makeState();
    TopBarModel bar;
    QStringList calls;
};

TEST_F(TopBarModelTest, ABlockedSwitchCallsNothing)
{
    // Bound to the state object: blocked while a long job runs.
    EXPECT_TRUE(bar.switchEnabled());
    state->core()->setIsRunning(true);
    EXPECT_FALSE(bar.switchEnabled());
    bar.chooseBackend(int(InferenceMode::Local));
    EXPECT_EQ(state->models()->inferenceMode(), InferenceMode::Cloud);

    // With actions that report a block, the empty record shows that neither the selection nor the
    // apply step was reached.
    bar.setBackendActions({[] { return true; }, [this](InferenceMode, std::function<void()>) { calls.append(u"select"_s); },
                           [this] { calls.append(u"apply"_s); }});
    bar.chooseBackend(int(InferenceMode::Local));
    EXPECT_TRUE(calls.isEmpty());
}

// The maintenance lock is taken and given back on workers: the switch follows it as it changes,
// not only when something else makes the bar look again.
TEST_F(TopBarModelTest, TheSwitchFollowsTheMaintenanceLock)
{
    // The spy is attached before the worker starts, so the notification of the lock being taken
    // cannot be missed.
    QSignalSpy changed(&bar, &TopBarModel::changed);
    // `taken` tells the test that the worker holds the lock, and `release` keeps it held until the
    // test has looked at the switch.
    std::promise<void> taken;
    std::promise<void> release;
    std::thread holder([&] {
        const std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock());
        taken.set_value();
        release.get_future().wait();
    });
    taken.get_future().wait();
    EXPECT_TRUE(OpenClawRuntimeMaintenance::lock().property("held").toBool());
    // The news comes from another thread, so the test waits for the signal before it reads the
    // switch. These checks are EXPECT and not ASSERT for a reason: an early return would destroy a
    // thread that has not been joined, which ends the program.
    EXPECT_TRUE(waitUntil([&changed] { return changed.count() > 0; })) << "the bar was told";
    EXPECT_FALSE(bar.switchEnabled());
    bar.chooseBackend(int(InferenceMode::Local));
    EXPECT_EQ(state->models()->inferenceMode(), InferenceMode::Cloud);

    changed.clear();
    release.set_value();
    // The worker's unique_lock gives the lock back as its function ends, so after the join the
    // lock is certain to be free.
    holder.join();
    EXPECT_TRUE(waitUntil([&changed] { return changed.count() > 0; }));
    EXPECT_FALSE(OpenClawRuntimeMaintenance::lock().property("held").toBool());
    EXPECT_TRUE(bar.switchEnabled());
}

TEST_F(TopBarModelTest, TheBindingAppliesCloudAndLocalAndOAuthOnlyOnceSignedIn)
{
    // Not signed in yet: Local is selected and applied, while OAuth is selected without an apply.
    // The pill still changes to OAuth, because it follows the selected mode.
    unblock();
    bar.chooseBackend(int(InferenceMode::Local));
    bar.chooseBackend(int(InferenceMode::OAuth));
    EXPECT_EQ(calls, (QStringList{u"select Local LLM"_s, u"apply"_s, u"select OAuth LLM"_s}));
    EXPECT_EQ(bar.pillText(), QStringLiteral("OAUTH LLM"));
    EXPECT_FALSE(bar.pillIsLocal());

    // Sign-in is read after the selection has run, which may have found one.
    calls.clear();
    // This time the fake selection records a sign-in before it runs the continuation, so the apply
    // step follows. A binding that read the sign-in before selecting would miss it.
    unblock(true);
    bar.chooseBackend(int(InferenceMode::OAuth));
    EXPECT_EQ(calls, (QStringList{u"select OAuth LLM"_s, u"apply"_s}));
}

TEST_F(TopBarModelTest, TheStatusLineShowsProgressSuccessAndFailure)
{
    EXPECT_FALSE(bar.statusShown());

    state->models()->setModeSwitchInProgress(true);
    EXPECT_TRUE(bar.statusShown());
    EXPECT_EQ(bar.statusText(), QStringLiteral("Switching..."));
    EXPECT_EQ(bar.statusTone(), Tone::Progress);

    state->models()->setModeSwitchInProgress(false);
    // The second argument marks the outcome as a failure and decides the tone; the text is shown
    // unchanged.
    state->models()->publishModeSwitchStatus(QStringLiteral("Switch failed: gateway did not restart"), false);
    EXPECT_EQ(bar.statusText(), QStringLiteral("Switch failed: gateway did not restart"));
    EXPECT_EQ(bar.statusTone(), Tone::Failure);

    // Copying reports through the same line, so its message and its success tone replace the
    // failure still on view.
    state->install()->copyMachineDetails();
    EXPECT_EQ(bar.statusText(), QStringLiteral("Machine info copied"));
    EXPECT_EQ(bar.statusTone(), Tone::Success);
}

TEST_F(TopBarModelTest, VersionLine)
{
    // The placeholder build number "-" is put into the line like any other and not left out.
    state->updates()->setInstallerCurrentVersion(QStringLiteral("1.4.0"));
    state->updates()->setInstallerBuildNumber(QStringLiteral("-"));
    EXPECT_EQ(bar.versionLine(), QStringLiteral("Version 1.4.0 (build -)"));
}

} // namespace
