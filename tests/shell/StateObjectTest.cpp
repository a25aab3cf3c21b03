// The application state object's shape: starting values, what an assignment does, the at-date
// rule, the shared log, the conversation members and the provider rules.
#include "shell/StateObjectFixture.h"

#include "chat/ChatStore.h"
#include "shell/InstallerPreferences.h"

#include <QtCore/QTimeZone>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

namespace {

using StateObject = StateObjectFixture;
using Screen = InstallerViewModel::Screen;

TEST_F(StateObject, AFreshObjectHasOneMainSetupSessionAndNoSelection)
{
    // Nothing stored: the restore keeps the starting session and settles the selection on it.
    const auto state = makeState();
    // Stops the test when the list is empty, because the next lines take constFirst() of it, which
    // Qt does not allow on an empty list.
    ASSERT_EQ(state->chat()->chatSessions().size(), 1);
    EXPECT_EQ(state->chat()->chatSessions().constFirst().title, QStringLiteral("Main setup"));
    EXPECT_EQ(state->chat()->activeChatSessionID(), state->chat()->chatSessions().constFirst().id);
    EXPECT_EQ(state->core()->currentModel(), QStringLiteral("Unknown"));
    EXPECT_EQ(state->models()->inferenceMode(), InstallerViewModel::InferenceMode::Cloud);
    EXPECT_EQ(state->mode(), InstallerViewModel::InstallMode::OpenClawOnly);
    EXPECT_EQ(state->install()->statusNode(), QStringLiteral("PENDING"));
    EXPECT_EQ(state->updates()->quillmereBuildLabel(), QStringLiteral("build unknown"));
    // Built from the fixture's temporary home, so the expected path does not depend on the account
    // that runs the test.
    EXPECT_EQ(state->developer()->developerProjectPath(), home.path() + QStringLiteral("/.openclaw/workspace"));
    EXPECT_EQ(state->board()->kanbanColumns().size(), 5);
    EXPECT_EQ(state->localModels()->detectedHardwareProfile(), (HardwareProfile{QStringLiteral("Apple Silicon"), 16, true}));
}

// An assignment of the value already held must still emit the signal and write the preference. A
// setter that returned early on equality would leave the counter at 0 and the key missing.
TEST_F(StateObject, AnEqualAssignmentStillAnnouncesAndStores)
{
    const auto state = makeState();
    int announced = 0;
    QObject::connect(state->chat(), &ChatController::chatMemoryEnabledChanged, [&announced] { ++announced; });
    // With the key gone, the value read back below can only have been written by the assignment.
    preferences().remove(QStringLiteral("quillmere.chat.memoryEnabled.v1"));

    state->chat()->setChatMemoryEnabled(state->chat()->chatMemoryEnabled());

    EXPECT_EQ(announced, 1);
    EXPECT_EQ(preferences().value(QStringLiteral("quillmere.chat.memoryEnabled.v1")), QVariant(true));

    // The value is stored before it is announced: a binding re-reading on the signal sees it.
    QString seen;
    // The slot reads through the getter and takes nothing from the signal. If the setter announced
    // first and stored afterwards, `seen` would hold the old "Unknown".
    QObject::connect(state->core(), &ApplicationCore::currentModelChanged,
                     [&seen, &state] { seen = state->core()->currentModel(); });
    state->core()->setCurrentModel(QStringLiteral("lmstudio/qwen"));
    EXPECT_EQ(seen, QStringLiteral("lmstudio/qwen"));
}

// Sets one property after another and then reads each preference key directly, which pins both the
// key names and the stored form. Changing either would orphan what earlier runs have saved.
TEST_F(StateObject, EveryStoringObserverWritesItsKey)
{
    const auto state = makeState();
    // The blanks and the newline around the name are there to be trimmed: the stored text begins
    // at "openrouter" and ends at "mini".
    state->models()->setSelectedChatModel(QStringLiteral("  openrouter/openai/gpt-5.4-mini \n"));
    state->models()->setSelectedChatResponseMode(InstallerViewModel::ChatResponseMode::Deep);
    state->chat()->setChatMemoryPanelVisible(false);
    state->chat()->setChatCleanViewEnabled(true);
    // Given out of order on purpose: web, exec, browser must be stored as browser, exec, web, so
    // that the same set of tools gives the same stored list.
    state->chat()->setHiddenChatToolIDs({QStringLiteral("web"), QStringLiteral("exec"), QStringLiteral("browser")});
    state->developer()->setDeveloperProjectName(QStringLiteral("Site"));
    state->developer()->setDeveloperFreshContextEnabled(false);
    state->developer()->setDeveloperProjectsPanelVisible(false);
    state->home()->setSelectedHomeUsageWindow(InstallerViewModel::UsageWindow::SevenDays);

    // Reads the preferences afresh at each call, so the same helper also sees the writes made
    // further down.
    const auto stored = [this](const char *key) { return preferences().value(QString::fromLatin1(key)); };
    EXPECT_EQ(stored("quillmere.chat.selectedModel.v1"), QVariant(QStringLiteral("openrouter/openai/gpt-5.4-mini")));
    // Enum choices are stored as their raw text, here "Deep" and below "7 days", not as numbers.
    // Reordering the enumerators therefore leaves stored choices readable, while rewording a raw
    // value does not.
    EXPECT_EQ(stored("quillmere.chat.responseMode.v1"), QVariant(QStringLiteral("Deep")));
    EXPECT_EQ(stored("quillmere.chat.memoryPanelVisible.v1"), QVariant(false));
    EXPECT_EQ(stored("quillmere.chat.cleanView.v1"), QVariant(true));
    EXPECT_EQ(stored("quillmere.chat.hiddenToolIDs.v1").toStringList(),
              (QStringList{QStringLiteral("browser"), QStringLiteral("exec"), QStringLiteral("web")}));
    EXPECT_EQ(stored("quillmere.developer.projectName.v1"), QVariant(QStringLiteral("Site")));
    EXPECT_EQ(stored("quillmere.developer.freshContext.v1"), QVariant(false));
    EXPECT_EQ(stored("quillmere.developer.projectsPanelVisible.v1"), QVariant(false));
    EXPECT_EQ(stored("quillmere.home.usageWindow.v1"), QVariant(QStringLiteral("7 days")));

    // A blank chat model is not stored over the last one.
    state->models()->setSelectedChatModel(QStringLiteral("   "));
    EXPECT_EQ(stored("quillmere.chat.selectedModel.v1"), QVariant(QStringLiteral("openrouter/openai/gpt-5.4-mini")));

    // Receipts are loaded without storing, then stored at every assignment; usage records too.
    EXPECT_FALSE(preferences().contains(QStringLiteral("quillmere.automation.receipts.v1")));
    // An empty list is enough: the assignment itself must create the key, so the check is for its
    // presence and not for its content.
    state->cron()->setAutomationReceipts({});
    EXPECT_TRUE(preferences().contains(QStringLiteral("quillmere.automation.receipts.v1")));
    // Removed first so that a key already present cannot satisfy the check after the assignment.
    preferences().remove(QStringLiteral("quillmere.modelUsage.records.v1"));
    state->home()->setModelUsageRecords({});
    EXPECT_TRUE(preferences().contains(QStringLiteral("quillmere.modelUsage.records.v1")));
}

// The exact construction time is unknown, so it is bracketed by two clock readings. With readings
// of 10:00:00 and 10:00:02, both dates must lie between 11:00:00 and 11:00:02.
TEST_F(StateObject, EditorDatesStartAnHourAfterConstruction)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto state = makeState();
    const QDateTime after = QDateTime::currentDateTimeUtc();
    for (const QDateTime &date : {state->cron()->cronCreateAtDate(), state->board()->kanbanEditorAtDate()}) {
        EXPECT_GE(date, before.addSecs(3600));
        EXPECT_LE(date, after.addSecs(3600));
    }
    EXPECT_EQ(state->cron()->cronCreateTimeZoneID(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
}

TEST_F(StateObject, TheAtDateRewritesTheValueOnlyForOneShotJobs)
{
    const auto state = makeState();
    // One instant in UTC serves the whole test; the strings expected below differ only in the zone
    // they are written in.
    const QDateTime may = QDateTime(QDate(2026, 5, 1), QTime(7, 0), QTimeZone::utc());

    // Not a one-shot job: the date and the zone leave the value alone.
    state->board()->setKanbanEditorAtDate(may);
    state->board()->setKanbanEditorTimeZoneID(QStringLiteral("Europe/Zurich"));
    EXPECT_EQ(state->board()->kanbanEditorScheduleValue(), QStringLiteral("1d"));
    state->cron()->setCronCreateAtDate(may);
    EXPECT_EQ(state->cron()->cronCreateScheduleValue(), QStringLiteral("30m"));

    // The kind has to change before the date is assigned, since the date rewrites the value only
    // while the kind is "at".
    state->board()->setKanbanEditorScheduleKind(QStringLiteral("at"));
    state->board()->setKanbanEditorAtDate(may);
    // The zone assigned while the job was not yet one-shot was kept: 07:00 UTC is 09:00 in Zurich,
    // with the summer offset of two hours.
    EXPECT_EQ(state->board()->kanbanEditorScheduleValue(), QStringLiteral("2026-05-01T09:00:00+02:00"));
    // Changing only the zone rewrites the value too. The instant stays the same: 07:00 UTC becomes
    // 03:00 at four hours behind.
    state->board()->setKanbanEditorTimeZoneID(QStringLiteral("America/New_York"));
    EXPECT_EQ(state->board()->kanbanEditorScheduleValue(), QStringLiteral("2026-05-01T03:00:00-04:00"));

    state->cron()->setCronCreateScheduleKind(QStringLiteral("at")); // becoming one-shot starts an hour ahead
    // Assigned again after the switch to "at", because that switch sets a date of its own and the
    // earlier assignment cannot be relied on.
    state->cron()->setCronCreateAtDate(may);
    state->cron()->setCronCreateTimeZoneID(QStringLiteral("UTC"));
    EXPECT_EQ(state->cron()->cronCreateScheduleValue(), QStringLiteral("2026-05-01T07:00:00Z"));
    // The editors do not share their fields.
    EXPECT_EQ(state->board()->kanbanEditorScheduleValue(), QStringLiteral("2026-05-01T03:00:00-04:00"));
}

// Calls the static formatter directly, so no state object or fixture is needed.
TEST(CronAtDate, WritesTheDateInTheZoneWithItsOffset)
{
    struct Row
    {
        QDateTime date;
        const char *zone;
        const char *expected;
    };
    // The rows cover date changes both ways and a zero offset. 23:30:05 UTC plus 5:30 is 05:00:05
    // on the next day in Kolkata; 04:00 minus seven hours is 21:00 on the day before in Los
    // Angeles; London in winter ends in Z, not in +00:00.
    const Row rows[] = {
        {QDateTime(QDate(2026, 5, 1), QTime(7, 0), QTimeZone::utc()), "Europe/Zurich", "2026-05-01T09:00:00+02:00"},
        {QDateTime(QDate(2026, 1, 15), QTime(23, 30, 5), QTimeZone::utc()), "Asia/Kolkata", "2026-01-16T05:00:05+05:30"},
        {QDateTime(QDate(2026, 12, 31), QTime(12, 0), QTimeZone::utc()), "Europe/London", "2026-12-31T12:00:00Z"},
        {QDateTime(QDate(2026, 7, 4), QTime(4, 0), QTimeZone::utc()), "America/Los_Angeles", "2026-07-03T21:00:00-07:00"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CronController::cronAtDateString(row.date, QString::fromLatin1(row.zone)), QString::fromLatin1(row.expected))
            << row.zone;

    // A zone the system does not know: the system's own.
    const QDateTime date(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc());
    // Compared with a second call instead of a fixed string, since the system zone differs from
    // machine to machine.
    EXPECT_EQ(CronController::cronAtDateString(date, QStringLiteral("Nowhere/Atlantis")),
              CronController::cronAtDateString(date, QString::fromUtf8(QTimeZone::systemTimeZoneId())));
}

TEST_F(StateObject, TheLogJoinsLinesAndPicksTheDownloadFileAndPercentage)
{
    const auto state = makeState();
    // The separator depends on the log, not on the line: an empty line added to an empty log
    // leaves it empty, while the one added after "second" leaves a trailing newline.
    state->core()->append(QString());
    EXPECT_EQ(state->core()->logs(), QString());
    state->core()->append(QStringLiteral("first"));
    state->core()->append(QStringLiteral("second"));
    EXPECT_EQ(state->core()->logs(), QStringLiteral("first\nsecond"));
    state->core()->append(QString());
    EXPECT_EQ(state->core()->logs(), QStringLiteral("first\nsecond\n"));

    struct Row
    {
        const char *line;
        double progress; // -1: unchanged from the previous row
        const char *file;
    };
    // The rows run in order against one state, so each starts from what the previous one left. In
    // the "fetching" row the directories are dropped and the first of the two file names wins.
    const Row rows[] = {
        {"Downloading 45%", 0.45, ""},                    // at the end of the line
        {"Downloading 7% of model", 0.07, ""},            // before a blank
        {"Downloaded 45.23% so far", 0.4523, ""},         // decimals are read, not the digits after the point
        {"progress 12 %", 0.12, ""},                      // one blank before the sign
        {"progress 250%done", 1.0, ""},                   // capped at one
        {"05%x", 0.05, ""},
        {"1234% is no percentage", -1, ""},               // four digits are not read from the middle
        {"no number here", -1, ""},
        {"fetching /models/lmstudio/qwen3-8b-Q4_K_M.gguf and b.gguf 30%", 0.30, "qwen3-8b-Q4_K_M.gguf"},
        {"MODEL.GGUF 10%", 0.10, "qwen3-8b-Q4_K_M.gguf"}, // the suffix is case-sensitive
    };
    // Carries the last percentage across rows marked -1: after "05%x" the next two lines must both
    // leave 0.05 in place.
    double expected = 0;
    for (const Row &row : rows) {
        state->core()->append(QString::fromLatin1(row.line));
        if (row.progress >= 0)
            expected = row.progress;
        // Allows for the last bits of rounding, as a percentage divided by 100 need not equal the
        // decimal literal exactly.
        EXPECT_DOUBLE_EQ(state->core()->downloadProgress(), expected) << row.line;
        // An empty name means the file is not checked for that row. The last row repeats the
        // earlier name to show that a line without a match keeps it.
        if (*row.file) {
            EXPECT_EQ(state->core()->currentDownloadFile(), QString::fromLatin1(row.file)) << row.line;
        }
    }
}

TEST_F(StateObject, ConversationMembersFollowTheActiveSession)
{
    const auto state = makeState();
    ChatSession developer = ChatSession::developerFresh();
    ChatSession other = ChatSession::fresh(QStringLiteral("Other"));
    // A copy, not a reference: the next line replaces the list this session is read from.
    const ChatSession main = state->chat()->chatSessions().constFirst();
    // The developer session goes first so that the fallback has to step over it; taking simply the
    // first entry would fail the next check.
    state->chat()->setChatSessions({developer, main, other});

    // A developer session is never the active one; an unknown selection falls back to the first
    // normal session.
    state->chat()->setSelectedChatSessionID(developer.id);
    EXPECT_EQ(state->chat()->activeChatSessionID(), main.id);
    EXPECT_EQ(state->chat()->normalChatSessions().size(), 2);
    state->chat()->setSelectedChatSessionID(other.id);
    EXPECT_EQ(state->chat()->selectedChatSession()->title, QStringLiteral("Other"));

    // Edits go to the active session and are stored; appends go to the named session.
    state->chat()->setChatMessages({ChatMessage::make(QStringLiteral("user"), QStringLiteral("hello"))});
    state->chat()->appendChatMessage(ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("tool ran")), developer.id);
    // No session has this id, so the message must be dropped; the counts below would show it if it
    // landed in the active or the developer session.
    state->chat()->appendChatMessage(ChatMessage::make(QStringLiteral("user"), QStringLiteral("lost")), QStringLiteral("nobody"));
    EXPECT_EQ(state->chat()->chatMessages().size(), 1);
    EXPECT_EQ(state->chat()->chatSessions().at(0).messages.size(), 1);
    EXPECT_GT(state->chat()->chatSessions().at(0).updatedAt, developer.updatedAt);
    // Comes before the preference is read, so that the stored text holds the edits made above.
    state->chat()->flushChatStore();
    const QJsonArray stored = QJsonDocument::fromJson(preferences().value(QStringLiteral("quillmere.chat.sessions.v1")).toByteArray()).array();
    // Text that does not parse gives an empty array, so this also stops the test before at(2)
    // would go out of range.
    ASSERT_EQ(stored.size(), 3);
    // Index 2 is "Other", the active session, holding only "hello"; the list order is kept in
    // storage.
    EXPECT_EQ(stored.at(2).toObject().value(QStringLiteral("messages")).toArray().size(), 1);

    // With no session left at all, the fallback id names none.
    state->chat()->setChatSessions({developer});
    EXPECT_EQ(state->chat()->activeChatSessionID(), QStringLiteral("quillmere-ui-chat"));
    EXPECT_FALSE(state->chat()->selectedChatSession());
    // With no normal session to act on, the edit must not run on the developer session that is
    // still in the list.
    state->chat()->updateSelectedChatSession([](ChatSession &session) { session.title = QStringLiteral("changed"); });
    EXPECT_EQ(state->chat()->chatSessions().constFirst().title, developer.title);
}

TEST_F(StateObject, OpeningTheChatSelectsTheFirstNormalSessionOnlyWhenNoneIsSelected)
{
    const auto state = makeState();
    const ChatSession second = ChatSession::fresh(QStringLiteral("Second"));
    // "Second" stands behind a developer session and ahead of the original one, so selecting it
    // shows that list order decides among normal sessions.
    state->chat()->setChatSessions({ChatSession::developerFresh(), second, state->chat()->chatSessions().constFirst()});
    state->chat()->setSelectedChatSessionID(QString());
    state->chat()->openOpenClawChat();
    EXPECT_EQ(state->chat()->selectedChatSessionID(), second.id);
    EXPECT_EQ(state->core()->screen(), Screen::Chat);
    EXPECT_EQ(preferences().value(QStringLiteral("quillmere.chat.selectedSession.v1")).toString(), second.id);

    // This id names no session in the list, yet it is not empty, and opening the chat replaces
    // only an empty selection.
    state->chat()->setSelectedChatSessionID(QStringLiteral("kept-as-chosen"));
    state->chat()->openOpenClawChat();
    EXPECT_EQ(state->chat()->selectedChatSessionID(), QStringLiteral("kept-as-chosen"));
}

TEST_F(StateObject, ProviderRulesReadTheChoice)
{
    using Provider = InstallerViewModel::AIProvider;
    const auto state = makeState();
    state->models()->setAnthropicApiKey(QStringLiteral("  sk-ant \n"));
    state->models()->setXAIApiKey(QStringLiteral("xai-key"));

    struct Row
    {
        Provider provider;
        const char *authProvider;
        const char *key;
    };
    // Only the Anthropic and xAI keys are set, so the other named providers must report an empty
    // key instead of borrowing one. Custom has no auth provider and takes the Anthropic key,
    // trimmed, ahead of the xAI one.
    const Row rows[] = {
        {Provider::OpenRouter, "openrouter", ""}, {Provider::OpenAI, "openai", ""},
        {Provider::Anthropic, "anthropic", "sk-ant"}, {Provider::Gemini, "google", ""},
        {Provider::XAI, "xai", "xai-key"}, {Provider::Custom, "", "sk-ant"}, // the first key that is set
    };
    for (const Row &row : rows) {
        state->models()->setSelectedProvider(row.provider);
        EXPECT_EQ(state->models()->effectiveAuthProvider(), QString::fromLatin1(row.authProvider)) << row.authProvider;
        EXPECT_EQ(state->models()->requiredProviderKey(), QString::fromLatin1(row.key)) << row.authProvider;
    }

    // Sign-in needs no key; its provider and model follow the installed OpenClaw version.
    state->models()->setSelectedCloudAuthMode(InstallerViewModel::CloudAuthMode::OAuth);
    EXPECT_TRUE(state->models()->isOpenAIOAuthMode());
    // Both keys entered above are still set; the sign-in mode alone makes the required key empty.
    EXPECT_EQ(state->models()->requiredProviderKey(), QString());
    // The same sign-in choice gives "openai-codex" for this version and "openai" for 2026.9.6
    // below. The model's prefix changes along with the provider, so the two must be kept in step.
    state->core()->setOpenclawInstalledVersion(QStringLiteral("2026.7.9"));
    EXPECT_EQ(state->models()->effectiveAuthProvider(), QStringLiteral("openai-codex"));
    EXPECT_EQ(state->models()->selectedOAuthProviderOption().modelIdentifier, QStringLiteral("openai-codex/gpt-5.4"));
    state->core()->setOpenclawInstalledVersion(QStringLiteral("2026.9.6"));
    EXPECT_EQ(state->models()->effectiveAuthProvider(), QStringLiteral("openai"));
    EXPECT_EQ(state->models()->selectedOAuthProviderOption().modelIdentifier, QStringLiteral("openai/gpt-5.4"));
    state->core()->setOpenclawInstalledVersion(QStringLiteral("Not installed"));
    state->models()->setSelectedOAuthProvider(QStringLiteral("unknown"));
    // An id that is not among the options gives the first option, so callers still get a usable
    // entry.
    EXPECT_EQ(state->models()->selectedOAuthProviderOption(), ModelsController::oauthProviderOptions().constFirst());
}

TEST(StateVocabulary, RawValuesReadBackExactly)
{
    using Mode = InstallerViewModel::InferenceMode;
    EXPECT_EQ(InstallerViewModel::fromRawValue<Mode>(QStringLiteral("Local LLM")), Mode::Local);
    // Matching is case-sensitive, and text that matches nothing gives nullopt, not a default,
    // which leaves the fallback to the caller.
    EXPECT_EQ(InstallerViewModel::fromRawValue<Mode>(QStringLiteral("local llm")), std::nullopt);
    EXPECT_EQ(InstallerViewModel::fromRawValue<InstallerViewModel::UsageWindow>(QStringLiteral("30 days")),
              InstallerViewModel::UsageWindow::ThirtyDays);
    EXPECT_EQ(InstallerViewModel::fromRawValue<InstallerViewModel::ChatResponseMode>(QStringLiteral("Turbo")), std::nullopt);
    EXPECT_EQ(InstallerViewModel::rawValue(InstallerViewModel::AIProvider::Custom), QStringLiteral("Custom / Multi"));
    EXPECT_EQ(InstallerViewModel::rawValue(InstallerViewModel::InstallMode::LLMOnly), QStringLiteral("Install Local LLM only"));
}

} // namespace

namespace {

TEST_F(StateObject, ViewsReachTheOneStateObjectAndItsFields)
{
    QQmlEngine engine;
    // Lets the engine find the Quillmere.Shell module among the compiled-in resources; without it
    // the import below may not resolve.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Quillmere.Shell\n"
                      "QtObject { property string model: InstallerViewModel.core.currentModel\n"
                      "           property bool onboarding: InstallerViewModel.screen === InstallerViewModel.Onboarding }",
                      QUrl());
    // create() hands the object to the caller. Declared after the engine, the view is destroyed
    // before it.
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_EQ(view->property("model").toString(), QStringLiteral("Unknown"));
    EXPECT_TRUE(view->property("onboarding").toBool());

    // The engine made this instance when the view first used it, so the test fetches that one
    // instead of calling makeState(), whose object the view would not be bound to. The pointer is
    // borrowed and must not be deleted here.
    auto *state = engine.singletonInstance<InstallerViewModel *>(qmlTypeId("Quillmere.Shell", 1, 0, "InstallerViewModel"));
    ASSERT_TRUE(state);
    // The binding is re-evaluated while the change signal is being delivered, so the view can be
    // checked without running the event loop.
    state->core()->setCurrentModel(QStringLiteral("lmstudio/qwen3-8b"));
    EXPECT_EQ(view->property("model").toString(), QStringLiteral("lmstudio/qwen3-8b"));
}

} // namespace
