// Construction: the stored preferences applied through the setters, the stored records restored
// (an unreadable element losing only itself, its bytes kept aside), the channel seed and the
// relaunch flags of a completed and of a failed self-update.
#include "shell/StateObjectFixture.h"

#include "board/KanbanBoardStore.h"
#include "platform/Environment.h"

namespace {

using Construction = StateObjectFixture;

// Hands back the QVariant as the store gives it, with no conversion to text or bool, so the row
// tables below compare against what the key really holds. Keys are plain Latin-1 literals, which
// lets the tables keep them as const char pointers.
QVariant storedValue(platform::Preferences &preferences, const char *key)
{
    return preferences.value(QString::fromLatin1(key));
}

// The fixture's preferences are empty here, so each field shows the value it starts with. Later
// tests lean on the same starting values, Cloud, memory on, "My App" and Today, to show that a
// rejected value changed nothing.
TEST_F(Construction, NothingStoredKeepsTheStartingValuesAndSeedsTheChannels)
{
    const auto state = makeState();
    EXPECT_EQ(state->models()->selectedChatResponseMode(), InstallerViewModel::ChatResponseMode::Cloud);
    EXPECT_TRUE(state->chat()->chatMemoryEnabled());
    EXPECT_TRUE(state->developer()->developerProjectsPanelVisible());
    EXPECT_EQ(state->developer()->developerProjectName(), QStringLiteral("My App"));
    EXPECT_EQ(state->home()->selectedHomeUsageWindow(), InstallerViewModel::UsageWindow::Today);
    EXPECT_TRUE(state->core()->logs().isEmpty());
    // No preference was written by a setter that did not run.
    EXPECT_FALSE(preferences().contains(QStringLiteral("quillmere.chat.responseMode.v1")));
    EXPECT_FALSE(preferences().contains(QStringLiteral("quillmere.chat.memoryEnabled.v1")));

    // The seed is checked for its size and its first entry, so adding a channel or putting another
    // one ahead of telegram means changing these expectations too.
    const QList<ChannelInfo> channels = state->channels()->channels();
    ASSERT_EQ(channels.size(), 22);
    EXPECT_EQ(channels.constFirst().id, QStringLiteral("telegram"));
    for (const ChannelInfo &channel : channels) {
        EXPECT_TRUE(channel.installed) << channel.id.toStdString();
        // One expectation covers three flags: it fails as soon as any of them is set, and the
        // message then names the channel but not the flag.
        EXPECT_FALSE(channel.connected || channel.running || channel.configured) << channel.id.toStdString();
    }
}

// Works in three steps that must stay in this order: all rows are stored, the state is constructed
// and its fields are checked, then the same keys are read again. The last step catches a setter
// that writes back something other than it was given.
TEST_F(Construction, StoredPreferencesAreTakenOnlyInTheirOwnForm)
{
    struct Row
    {
        const char *key;
        QVariant stored;
        QVariant storedAfter; // what the key holds after construction
    };
    // Two rows differ between stored and storedAfter. The model id loses its outer blanks in the
    // key, and the hidden tool ids stored as web, exec come back as exec, web, because the field
    // is a set without an order of its own and is written out in a settled one. The project name
    // keeps its blanks in both places.
    const Row rows[] = {
        // An id with blanks around it is taken as stored; its observer stores it trimmed.
        {"quillmere.chat.selectedModel.v1", QStringLiteral("  openai/gpt-5.4 "), QStringLiteral("openai/gpt-5.4")},
        {"quillmere.chat.responseMode.v1", QStringLiteral("Deep"), QStringLiteral("Deep")},
        {"quillmere.chat.memoryEnabled.v1", false, false},
        {"quillmere.chat.memoryPanelVisible.v1", false, false},
        {"quillmere.chat.cleanView.v1", true, true},
        {"quillmere.chat.hiddenToolIDs.v1", QStringList{QStringLiteral("web"), QStringLiteral("exec")},
         QStringList{QStringLiteral("exec"), QStringLiteral("web")}},
        {"quillmere.developer.projectName.v1", QStringLiteral(" Site "), QStringLiteral(" Site ")},
        {"quillmere.developer.freshContext.v1", false, false},
        {"quillmere.developer.projectsPanelVisible.v1", false, false},
        {"quillmere.home.usageWindow.v1", QStringLiteral("3 days"), QStringLiteral("3 days")},
    };
    for (const Row &row : rows)
        preferences().setValue(QString::fromLatin1(row.key), row.stored);

    const auto state = makeState();
    // The field still has the blanks although the key has already been rewritten without them, so
    // field and key differ right after construction.
    EXPECT_EQ(state->models()->selectedChatModel(), QStringLiteral("  openai/gpt-5.4 "));
    EXPECT_EQ(state->models()->selectedChatResponseMode(), InstallerViewModel::ChatResponseMode::Deep);
    EXPECT_FALSE(state->chat()->chatMemoryEnabled());
    EXPECT_FALSE(state->chat()->chatMemoryPanelVisible());
    EXPECT_TRUE(state->chat()->chatCleanViewEnabled());
    // Compared as sets, since the order of the ids carries no meaning. The extra parentheses are
    // needed: without them the preprocessor would split the macro's arguments at the comma inside
    // the braces.
    EXPECT_EQ(state->chat()->hiddenChatToolIDs(), (QSet<QString>{QStringLiteral("web"), QStringLiteral("exec")}));
    EXPECT_EQ(state->developer()->developerProjectName(), QStringLiteral(" Site "));
    EXPECT_FALSE(state->developer()->developerFreshContextEnabled());
    EXPECT_FALSE(state->developer()->developerProjectsPanelVisible());
    EXPECT_EQ(state->home()->selectedHomeUsageWindow(), InstallerViewModel::UsageWindow::ThreeDays);
    for (const Row &row : rows)
        EXPECT_EQ(storedValue(preferences(), row.key), row.storedAfter) << row.key;
}

// The counterpart of the test above: a value that cannot be taken must leave the field at its
// starting value and must not be replaced in the store by that starting value.
TEST_F(Construction, ValuesOfAnotherFormLeaveTheFieldAndTheKeyAlone)
{
    struct Row
    {
        const char *key;
        QVariant stored;
    };
    // Each row is a near miss. A blank-only id or project name counts as no value, "deep" fails
    // because the mode is matched with its capital, "maybe" is no boolean, and "Forever" is no
    // known window. In the tool list the single number 7 rejects the whole list, so "web" is not
    // hidden either.
    const Row rows[] = {
        {"quillmere.chat.selectedModel.v1", QStringLiteral(" \n ")},
        {"quillmere.chat.responseMode.v1", QStringLiteral("deep")},
        {"quillmere.chat.memoryEnabled.v1", QStringLiteral("maybe")},
        {"quillmere.chat.hiddenToolIDs.v1", QVariantList{QStringLiteral("web"), 7}},
        {"quillmere.developer.projectName.v1", QStringLiteral("   ")},
        {"quillmere.home.usageWindow.v1", QStringLiteral("Forever")},
    };
    for (const Row &row : rows)
        preferences().setValue(QString::fromLatin1(row.key), row.stored);

    const auto state = makeState();
    EXPECT_TRUE(state->models()->selectedChatModel().isEmpty());
    EXPECT_EQ(state->models()->selectedChatResponseMode(), InstallerViewModel::ChatResponseMode::Cloud);
    EXPECT_TRUE(state->chat()->chatMemoryEnabled());
    EXPECT_TRUE(state->chat()->hiddenChatToolIDs().isEmpty());
    EXPECT_EQ(state->developer()->developerProjectName(), QStringLiteral("My App"));
    EXPECT_EQ(state->home()->selectedHomeUsageWindow(), InstallerViewModel::UsageWindow::Today);
    // Expects the rejected value itself, not a default, so whatever else understands that form
    // could still read it.
    for (const Row &row : rows)
        EXPECT_EQ(storedValue(preferences(), row.key), row.stored) << row.key;
}

// Each store gets one good and one bad element. After construction the good one must be in its
// controller, and the complete original bytes must be found under a second key.
TEST_F(Construction, EveryStoreIsRestoredAroundItsOneUnreadableValueAndKeepsItsBytes)
{
    // The second session lacks its title. It is also the newer one, 30 against 20, so the
    // selection checked below has to land on the older session that survives.
    const QByteArray sessions = R"([
      {"id": "quillmere-ui-chat-good", "title": "Kept", "subtitle": "s", "updatedAt": 20, "messages": []},
      {"id": "quillmere-ui-chat-bad", "subtitle": "no title", "updatedAt": 30, "messages": []}])";
    const QByteArray notes = R"(["kept note", 7])";
    // The second project has a number for its name and no path.
    const QByteArray projects = R"([
      {"id": "1F2E3D4C-5B6A-4798-8A9B-0C1D2E3F4A5B", "name": "Site", "path": "/work/site", "createdAt": 1, "lastOpenedAt": 2},
      {"id": "6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D", "name": 5}])";
    // The second record stops after createdAt, so it has neither a model nor token counts nor a
    // cost.
    const QByteArray usage = R"([
      {"id": "B2C3D4E5-F6A7-4B8C-9D0E-1F2A3B4C5D6E", "createdAt": 100, "model": "m", "inputTokens": 1,
       "outputTokens": 1, "totalTokens": 2, "estimatedCostUSD": 0},
      {"id": "C2C3D4E5-F6A7-4B8C-9D0E-1F2A3B4C5D6E", "createdAt": 100}])";
    // Both receipts have the same members; the second fails on its value alone, because
    // "Elsewhere" is not a known source.
    const QByteArray receipts = R"([
      {"id": "C0FFEE00-1111-4222-8333-444455556666", "source": "Cron Job", "sourceID": "job-1", "title": "Digest",
       "startedAt": "2026-05-01T07:00:00Z", "status": "Succeeded"},
      {"id": "C0FFEE00-2222-4222-8333-444455556666", "source": "Elsewhere", "sourceID": "x", "title": "Bad",
       "startedAt": "2026-05-01T07:00:00Z", "status": "Succeeded"}])";
    // Here the damage sits one level deeper: the second card has no title. Only that card may be
    // lost, while its column and the card beside it stay.
    const QByteArray board = R"([
      {"id": "backlog", "title": "Backlog", "icon": "tray", "colorName": "gray", "cards": [
        {"id": "kanban-card-kept", "title": "Kept"}, {"id": "kanban-card-bad"}]}])";
    // The board's key is not a fixed name but is derived from the home folder and the environment,
    // so the test has to derive it the same way. The assertion stops the test before an absent
    // identity is dereferenced.
    const auto identity = KanbanBoardStore::kanbanStorageIdentity(home.path(), platform::currentEnvironment());
    ASSERT_TRUE(identity);
    const QString boardKey = KanbanBoardStore::storageKey(*identity);

    preferences().setValue(QStringLiteral("quillmere.chat.sessions.v1"), sessions);
    preferences().setValue(QStringLiteral("quillmere.chat.savedNotes.v1"), notes);
    preferences().setValue(QStringLiteral("quillmere.developer.projects.v1"), projects);
    // Selects the project that survives, so that its name and folder have to reach the developer
    // fields during construction.
    preferences().setValue(QStringLiteral("quillmere.developer.selectedProject.v1"),
                           QStringLiteral("1F2E3D4C-5B6A-4798-8A9B-0C1D2E3F4A5B"));
    preferences().setValue(QStringLiteral("quillmere.modelUsage.records.v1"), usage);
    preferences().setValue(QStringLiteral("quillmere.automation.receipts.v1"), receipts);
    preferences().setValue(boardKey, board);

    const auto state = makeState();

    ASSERT_EQ(state->chat()->chatSessions().size(), 1);
    EXPECT_EQ(state->chat()->chatSessions().constFirst().title, QStringLiteral("Kept"));
    // No selected session was stored; the one that could be read becomes the selection.
    EXPECT_EQ(state->chat()->selectedChatSessionID(), QStringLiteral("quillmere-ui-chat-good"));
    EXPECT_EQ(state->chat()->chatSavedNotes(), QStringList{QStringLiteral("kept note")});
    ASSERT_EQ(state->developer()->developerProjects().size(), 1);
    EXPECT_EQ(state->developer()->developerProjectName(), QStringLiteral("Site")); // the selected project applied
    EXPECT_EQ(state->developer()->developerProjectPath(), QStringLiteral("/work/site"));
    EXPECT_EQ(state->home()->modelUsageRecords().size(), 1);
    EXPECT_EQ(state->cron()->automationReceipts().size(), 1);
    // One column was stored but five are expected: a restored board is filled up to its full set
    // of columns, with the stored backlog and its card still first.
    ASSERT_EQ(state->board()->kanbanColumns().size(), 5);
    ASSERT_EQ(state->board()->kanbanColumns().constFirst().cards.size(), 1);
    EXPECT_EQ(state->board()->kanbanColumns().constFirst().cards.constFirst().id, QStringLiteral("kanban-card-kept"));

    // Pairs each key with the exact text stored under it. The copy must be the whole value, good
    // elements included, not just the element that was dropped.
    const std::pair<QString, QByteArray> kept[] = {
        {QStringLiteral("quillmere.chat.sessions.v1"), sessions},
        {QStringLiteral("quillmere.chat.savedNotes.v1"), notes},
        {QStringLiteral("quillmere.developer.projects.v1"), projects},
        {QStringLiteral("quillmere.modelUsage.records.v1"), usage},
        {QStringLiteral("quillmere.automation.receipts.v1"), receipts},
        {boardKey, board},
    };
    for (const auto &[key, bytes] : kept)
        EXPECT_EQ(preferences().value(key + QStringLiteral(".unreadable")).toByteArray(), bytes) << key.toStdString();
}

// A stored selection that names no project (removed elsewhere, or the list unreadable) stays the
// selection; the name and the folder keep what they have.
TEST_F(Construction, AStoredSelectedProjectThatNamesNoProjectStaysSelected)
{
    const QString gone = QStringLiteral("0A0B0C0D-0E0F-4A1B-8C2D-3E4F5A6B7C8D");
    const QByteArray listed = R"([
      {"id": "1F2E3D4C-5B6A-4798-8A9B-0C1D2E3F4A5B", "name": "Site", "path": "/work/site", "createdAt": 1, "lastOpenedAt": 2}])";
    // Two ways to name no project: a readable list that holds a different id, and text that is no
    // list at all.
    for (const QByteArray &projects : {listed, QByteArray("not a list")}) {
        SCOPED_TRACE(projects.toStdString());
        // Both keys are set again in each round, so the second round does not depend on what the
        // first state left in the store.
        preferences().setValue(QStringLiteral("quillmere.developer.projects.v1"), projects);
        preferences().setValue(QStringLiteral("quillmere.developer.selectedProject.v1"), gone);
        const auto state = makeState();
        EXPECT_EQ(state->developer()->selectedDeveloperProjectID(), gone);
        EXPECT_EQ(state->developer()->developerProjectName(), QStringLiteral("My App"));
        // The id must also survive in the store; clearing it there would lose the selection at the
        // next start.
        EXPECT_EQ(preferences().value(QStringLiteral("quillmere.developer.selectedProject.v1")).toString(), gone);
    }
}

TEST_F(Construction, ACompletedSelfUpdateOpensUpdatesAndSaysWhichVersion)
{
    // The first argument stands for the program's own name, as in argv, and the switch follows it.
    const auto state = makeState({QStringLiteral("Quillmere"), QStringLiteral("--self-update-completed")});
    EXPECT_EQ(state->core()->screen(), InstallerViewModel::Screen::Updates);
    EXPECT_EQ(state->core()->logs(), QStringLiteral("Quillmere ") + state->updates()->installerCurrentVersion()
                                         + QStringLiteral(" (") + state->updates()->installerBuildNumber()
                                         + QStringLiteral(") was installed and relaunched successfully."));
    // The expected line above is put together from the state's own version, so an empty version
    // would match itself. This check rules that out.
    EXPECT_FALSE(state->updates()->installerCurrentVersion().isEmpty());

    // The switch is compared as a whole word; with "=yes" joined to it, it is not recognised and
    // nothing is logged.
    const auto plain = makeState({QStringLiteral("Quillmere"), QStringLiteral("--self-update-completed=yes")});
    EXPECT_TRUE(plain->core()->logs().isEmpty());
}

TEST_F(Construction, AFailedSelfUpdateOpensUpdatesWithItsReasonWhichWinsOverSuccess)
{
    // What the update helper leaves beside the installed application after restoring it.
    const QString staging = home.filePath(QStringLiteral("Applications/.quillmere-update-7D1C"));
    // The folder and both files are opened to their owner alone. The folder also gets the execute
    // bit, without which the files in it could not be reached.
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    home.write(QStringLiteral("Applications/.quillmere-update-7D1C/request.json"), "{}");
    home.write(QStringLiteral("Applications/.quillmere-update-7D1C/error.txt"),
               "The updated Quillmere did not finish launching; the previous app was restored.\n");
    QFile::setPermissions(staging, owner | QFile::ExeOwner);
    QFile::setPermissions(staging + QStringLiteral("/request.json"), owner);
    QFile::setPermissions(staging + QStringLiteral("/error.txt"), owner);
    // The expected line is a fixed first sentence followed by the text of error.txt without its
    // closing newline.
    const QString line = QStringLiteral("The previous Quillmere app was restored. The updated Quillmere did not finish "
                                        "launching; the previous app was restored.");
    const QString program = QStringLiteral("Quillmere");
    const QString failed = QStringLiteral("--self-update-failed");
    const QString errorFile = staging + QStringLiteral("/error.txt");

    // The second list carries both switches, with the completed one first, and must still report
    // the failure. Both rounds read the same error.txt, so the first state has to leave it in
    // place.
    for (const QStringList &arguments : {QStringList{program, failed, errorFile},
                                         QStringList{program, QStringLiteral("--self-update-completed"), failed, errorFile}}) {
        const auto state = makeState(arguments);
        EXPECT_EQ(state->core()->screen(), InstallerViewModel::Screen::Updates);
        EXPECT_EQ(state->updates()->installerUpdateStatus(), QStringLiteral("Update failed"));
        EXPECT_EQ(state->core()->logs(), line);
    }

    // A reason from anywhere else is not believed.
    const auto elsewhere = makeState({program, failed, home.filePath(QStringLiteral("error.txt"))});
    EXPECT_TRUE(elsewhere->core()->logs().isEmpty());
    EXPECT_NE(elsewhere->updates()->installerUpdateStatus(), QStringLiteral("Update failed"));
}

TEST_F(Construction, AOneIdListReadBackFromASettingsFileAsTextIsStillAList)
{
    // QSettings writes a list of one string to an INI file as that bare string, so after a reload
    // a single hidden id arrives as text rather than as a list.
    preferences().setValue(QStringLiteral("quillmere.chat.hiddenToolIDs.v1"), QStringLiteral("web"));
    const auto state = makeState();
    EXPECT_EQ(state->chat()->hiddenChatToolIDs(), QSet<QString>{QStringLiteral("web")});
    // The key is put back into list form, so it no longer depends on how many ids it holds.
    EXPECT_EQ(preferences().value(QStringLiteral("quillmere.chat.hiddenToolIDs.v1")), QVariant(QStringList{QStringLiteral("web")}));
}

TEST_F(Construction, StoredPreferencesCanBeAppliedAgainToTheLiveFields)
{
    // The state has to exist before the two values are stored; otherwise construction would
    // already have taken them and the explicit call below would prove nothing.
    const auto state = makeState();
    preferences().setValue(QStringLiteral("quillmere.chat.cleanView.v1"), true);
    preferences().setValue(QStringLiteral("quillmere.home.usageWindow.v1"), QStringLiteral("30 days"));
    state->applyStoredPreferences();
    EXPECT_TRUE(state->chat()->chatCleanViewEnabled());
    EXPECT_EQ(state->home()->selectedHomeUsageWindow(), InstallerViewModel::UsageWindow::ThirtyDays);
}

} // namespace
