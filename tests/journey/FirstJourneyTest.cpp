// The first journey of a user, end to end in the application's own window: from a home with Node
// and the real `openclaw` but no configuration, through onboarding and the guided setup, to an
// answered chat message, the gateway in the control center, and the uninstall that takes it all
// away again. LM Studio is a fake `lms` and the stub model server on LM Studio's port; the cloud
// start has the stub stand in for OpenRouter.
#include "journey/JourneyWindow.h"

#include "engine/SupervisedGateway.h"
#include "platform/Paths.h"
#include "models/OpenRouterService.h"
#include "platform/SupervisedProcess.h"
#include "realpeer/RealPeerTest.h"
#include "realpeer/StubModelPeer.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/FakeToolFolder.h"
#include "support/ProcessTable.h"
#include "support/ScopedEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QThreadPool>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Every text shown below `item`, joined.
QString journeyTextBelow(const QQuickItem *item)
{
    QString text = item->property("text").toString();
    for (const QQuickItem *child : item->childItems())
        text += QLatin1Char('\n') + journeyTextBelow(child);
    return text;
}

// LM Studio's own port: free in the test's private network.
constexpr int lmStudioPort = 1234;

class FirstJourney : public RealPeerTest
{
protected:
    void SetUp() override
    {
        RealPeerTest::SetUp();
        if (HasFatalFailure())
            return;
        clock.start();
        bin.emplace();
        bin->putFirstOnPath();
        // The cached peer must survive the uninstall: npm is a fake that removes nothing.
        if (fakesNpm())
            bin->tool(QStringLiteral("npm")).reply({.output = "removed 1 package"});
    }
    virtual bool fakesNpm() const { return true; }
    void TearDown() override
    {
        window.reset();
        QThreadPool::globalInstance()->waitForDone();
        harness.reset();
        if (const auto record = platform::SupervisedProcess::readRecord(pidFile()))
            platform::SupervisedProcess::stop(*record, 10s);
        bin.reset();
        RealPeerTest::TearDown();
        std::printf("journey took %lld s\n", clock.elapsed() / 1000);
    }

    QString pidFile() const { return SupervisedGateway::pidFile(home() + QStringLiteral("/.openclaw")); }

    // A fake `lms` in `folder` (the fake tool folder when none) that has `model` downloaded and
    // loaded with a 32K context.
    void fakeLMStudioServing(const QString &model, const QString &folder = {})
    {
        StubModelPeer::writeFakeLMStudio((folder.isEmpty() ? bin->path() : folder) + QStringLiteral("/lms"), model);
    }

    InstallerViewModel &state() { return harness->state(); }
    QString logs() { return state().core()->logs().right(6000); }

    // Opens the window on a fresh start-up and waits for it to settle on onboarding. With an
    // `openRouter` service, the state object asks it (not the harness's dead port) from the start.
    void openApplication(std::shared_ptr<OpenRouterService> openRouter = nullptr)
    {
        harness.emplace();
        if (openRouter)
            state().models()->replaceOpenRouterService(std::move(openRouter));
        window.emplace(harness->engine());
        ASSERT_NE(window->window(), nullptr);
        ASSERT_TRUE(JourneyWindow::waitFor([this] { return window->find(QStringLiteral("startSetup")) != nullptr
                                                           && window->find(QStringLiteral("startSetup"))->isVisible(); },
                                           60s))
            << "onboarding never showed";
    }

    // From onboarding through the options (local mode, the catalog's first model, served by the
    // stub on LM Studio's port and a fake `lms` in `lmsFolder`) to the guided setup's summary;
    // returns the model id LM Studio serves.
    QString installLocalModel(const QString &lmsFolder = {})
    {
        using Screen = InstallerViewModel::Screen;
        JourneyWindow &w = *window;
        QString served;
        [&] {
            // Onboarding, then the options: local mode and the first model of the catalog.
            w.shoot(QStringLiteral("01-onboarding"));
            ASSERT_TRUE(w.press(QStringLiteral("startSetup")));
            ASSERT_EQ(state().core()->screen(), Screen::Options);
            QQuickItem *modes = w.find(QStringLiteral("modePicker"));
            ASSERT_NE(modes, nullptr);
            ASSERT_TRUE(w.press(w.find(QStringLiteral("segment2"), modes)));
            ASSERT_TRUE(w.find(QStringLiteral("localModelSection"))->isVisible());
            const QList<QQuickItem *> models = w.findPrefixed(QStringLiteral("localModel:"));
            ASSERT_FALSE(models.isEmpty()) << "the options list no local model";
            const QString chosen = models.constFirst()->property("name").toString();
            ASSERT_TRUE(w.press(models.constFirst()));
            ASSERT_EQ(state().localModels()->selectedModel(), chosen);
            served = state().localModels()->localProviderModelIds().value(chosen);
            ASSERT_FALSE(served.isEmpty()) << chosen.toStdString();
            ASSERT_NO_FATAL_FAILURE(fakeLMStudioServing(served, lmsFolder));
            ASSERT_NO_FATAL_FAILURE(stub.startServer(home(), {QStringLiteral("--port"), QString::number(lmStudioPort),
                                                              QStringLiteral("--model"), served}));
            ASSERT_TRUE(w.press(QStringLiteral("refreshChecks")));
            // Each preflight check passes, or says plainly why this system cannot meet it.
            QStringList failing;
            for (QQuickItem *check : w.findPrefixed(QStringLiteral("preflight:"))) {
                const QVariantMap row = check->property("modelData").toMap();
                if (!row.value(QStringLiteral("passes")).toBool())
                    failing.append(row.value(QStringLiteral("title")).toString() + QStringLiteral(": ")
                                   + row.value(QStringLiteral("detail")).toString());
            }
            w.shoot(QStringLiteral("02-options-local"));
            for (const QString &line : failing)
                EXPECT_FALSE(line.section(QStringLiteral(": "), 1).trimmed().isEmpty()) << line.toStdString();
            std::printf("preflight checks not met here: %s\n", qPrintable(failing.join(QStringLiteral(" | "))));

            // The guided setup runs to its summary.
            ASSERT_TRUE(w.press(QStringLiteral("runSetup")));
            ASSERT_TRUE(JourneyWindow::waitFor([this] { return state().core()->isRunning(); }, 10s)) << logs().toStdString();
            w.shoot(QStringLiteral("03-installing"));
            // npm installs offline and the gateway starts fresh: minutes, many more on a loaded machine.
            ASSERT_TRUE(JourneyWindow::waitFor([this] { return !state().core()->isRunning(); }, 900s)) << logs().toStdString();
            w.shoot(QStringLiteral("04-summary"));
            ASSERT_EQ(state().core()->screen(), Screen::Ready) << logs().toStdString();
            EXPECT_EQ(state().install()->statusConfig(), QStringLiteral("OK"));
            EXPECT_EQ(state().install()->statusService(), QStringLiteral("OK")) << logs().toStdString();
            EXPECT_TRUE(logs().contains(QStringLiteral("[OK] Step 2c - Write model config"))) << logs().toStdString();
            EXPECT_TRUE(QFileInfo::exists(pidFile())) << "the gateway runs supervised";
        }();
        return served;
    }

    // One message typed and sent in the chat, answered by the stub as `served`.
    void chatOnce(const QString &message, const QString &served)
    {
        JourneyWindow &w = *window;
        const qsizetype before = state().chat()->chatMessages().size();
        ASSERT_TRUE(w.type(w.find(QStringLiteral("chatEditor")), message));
        ASSERT_TRUE(w.press(QStringLiteral("sendStopButton")));
        ASSERT_TRUE(JourneyWindow::waitFor([&] { return state().chat()->chatMessages().size() >= before + 2 && !state().chat()->chatIsSending(); },
                                           240s))
            << "no answer to " << message.toStdString();
        const ChatMessage reply = state().chat()->chatMessages().constLast();
        EXPECT_EQ(reply.role, QStringLiteral("assistant")) << reply.text.toStdString();
        EXPECT_EQ(reply.text, QStringLiteral("Stub reply from the Quillmere test model."));
        EXPECT_TRUE(reply.modelName.value_or(QString()).contains(served)) << reply.modelName.value_or(QString()).toStdString();
    }

    QElapsedTimer clock;
    std::optional<FakeToolFolder> bin;
    std::optional<viewtest::ViewHarness> harness;
    std::optional<JourneyWindow> window;
    StubModelPeer stub;
};

TEST_F(FirstJourney, LocalModelFromAFreshHomeToAnAnsweredMessageAndBack)
{
    using Screen = InstallerViewModel::Screen;
    viewtest::MessageLog messages;
    ASSERT_NO_FATAL_FAILURE(openApplication());
    JourneyWindow &w = *window;

    // 1 and 2. Onboarding, the options (local mode, the catalog's first model) and the guided setup.
    const QString served = installLocalModel();
    ASSERT_FALSE(HasFatalFailure());

    // 3. The ready screen's rows.
    QStringList rows;
    for (QQuickItem *row : w.findPrefixed(QStringLiteral("status:")))
        rows.append(row->property("title").toString() + QStringLiteral("=") + row->property("label").toString());
    std::printf("ready rows: %s\n", qPrintable(rows.join(QStringLiteral(" | "))));
    EXPECT_FALSE(rows.isEmpty());

    // 4. Chat: two messages in one discussion, each answered by the stub.
    ASSERT_TRUE(w.press(QStringLiteral("sidebarEntry:OpenClaw Chat")));
    ASSERT_EQ(state().core()->screen(), Screen::Chat);
    // The screen reads back the configured model and LM Studio's first; a user waits for that.
    ASSERT_TRUE(JourneyWindow::waitFor([&] { return state().chat()->chatStatus() != QStringLiteral("Checking setup..."); }, 60s));
    std::printf("chat status: %s\n", qPrintable(w.text(QStringLiteral("chatStatusText"))));
    w.shoot(QStringLiteral("05-chat-open"));
    w.longestStall();
    for (const QString &message : {QStringLiteral("Hello from the journey"), QStringLiteral("And a second question")}) {
        const qsizetype before = state().chat()->chatMessages().size();
        ASSERT_TRUE(w.type(w.find(QStringLiteral("chatEditor")), message))
            << messages.messages().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(w.press(QStringLiteral("sendStopButton")));
        ASSERT_TRUE(JourneyWindow::waitFor([&] { return state().chat()->chatMessages().size() >= before + 2 && !state().chat()->chatIsSending(); },
                                           240s))
            << "no answer to " << message.toStdString();
        // The window's own time between two ticks (waiting for a processor does not count): a turn
        // run on the UI thread would hold it for the whole turn, seconds at least.
        EXPECT_LT(w.longestStall(), 400ms) << "the window stalled while the turn ran";
        const ChatMessage reply = state().chat()->chatMessages().constLast();
        EXPECT_EQ(reply.role, QStringLiteral("assistant")) << reply.text.toStdString();
        EXPECT_EQ(reply.text, QStringLiteral("Stub reply from the Quillmere test model."));
        EXPECT_TRUE(reply.modelName.value_or(QString()).contains(served)) << reply.modelName.value_or(QString()).toStdString();
    }
    w.shoot(QStringLiteral("06-chat-answered"));
    // The transcript shows the reply in a bubble, rendered from the stub's text.
    const QList<QQuickItem *> replies = w.findAll(QStringLiteral("replyText"));
    EXPECT_TRUE(std::any_of(replies.cbegin(), replies.cend(), [](const QQuickItem *reply) {
        return journeyTextBelow(reply).contains(QStringLiteral("Stub reply from the Quillmere test model."));
    })) << replies.size() << " reply bubbles";
    EXPECT_FALSE(state().home()->modelUsageRecords().isEmpty()) << "the turns' usage is recorded";

    // 5. The control center sees the gateway online and its health check runs.
    ASSERT_TRUE(w.press(QStringLiteral("advancedLevel")));
    ASSERT_TRUE(w.press(QStringLiteral("sidebarEntry:Control Center")));
    ASSERT_EQ(state().core()->screen(), Screen::CommandCenter);
    // The gateway's row and the screen's runtime read the tool's status under its 25 s limit, which
    // a machine loaded to the full can cross: the row then fails and the gateway shows offline, and
    // a user comes back to the screen and checks again, for as long as it takes rather than a
    // number of times: with other work beside this run, five checks in a row have crossed it.
    const auto healthCheckDone = [&] {
        return JourneyWindow::waitFor([&] { return w.find(QStringLiteral("runHealthCheck"))->isEnabled()
                                               && w.text(QStringLiteral("healthCheckSummary")) != QStringLiteral("Not checked yet"); },
                                      120s);
    };
    const auto showsHealthy = [&] {
        const QString text = journeyTextBelow(w.find(QStringLiteral("screenArea")));
        return text.contains(QStringLiteral("RPC healthy on localhost:")) && text.contains(QStringLiteral("Online"));
    };
    ASSERT_TRUE(w.press(QStringLiteral("runHealthCheck")));
    ASSERT_TRUE(healthCheckDone());
    // The status is read on its own round, which a busy machine may finish after the health check.
    JourneyWindow::waitFor(showsHealthy, 60s);
    QElapsedTimer checking;
    checking.start();
    while (!showsHealthy() && checking.elapsed() < 600000) {
        ASSERT_TRUE(w.press(QStringLiteral("sidebarEntry:Uninstall")));
        ASSERT_TRUE(w.press(QStringLiteral("sidebarEntry:Control Center")));
        ASSERT_TRUE(w.press(QStringLiteral("runHealthCheck")));
        ASSERT_TRUE(healthCheckDone());
        JourneyWindow::waitFor(showsHealthy, 60s);
    }
    const QString shown = journeyTextBelow(w.find(QStringLiteral("screenArea")));
    EXPECT_TRUE(shown.contains(QStringLiteral("RPC healthy on localhost:"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Online"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Token auth is configured"))) << shown.toStdString();
    w.shoot(QStringLiteral("07-control-center"));
    std::printf("health check: %s\n", qPrintable(w.text(QStringLiteral("healthCheckSummary"))));

    // 6. The uninstall centre removes OpenClaw and its state with the typed confirmation.
    const auto gateway = platform::SupervisedProcess::readRecord(pidFile());
    ASSERT_TRUE(w.press(QStringLiteral("sidebarEntry:Uninstall")));
    ASSERT_EQ(state().core()->screen(), Screen::UninstallCenter);
    // The screen looks afresh for what is installed when it is shown; until its answer, the rows show
    // what start-up found, before the guided setup made the state folder. A user waits for the switch.
    const auto switchOf = [&](const QString &row) { return w.find(QStringLiteral("switch"), w.find(row)); };
    ASSERT_TRUE(JourneyWindow::waitFor([&] {
        QQuickItem *configs = switchOf(QStringLiteral("uninstall:configs"));
        QQuickItem *openclaw = switchOf(QStringLiteral("uninstall:openclaw"));
        return configs && configs->isEnabled() && openclaw && openclaw->isEnabled();
    }, 120s)) << "the uninstall screen never found OpenClaw and its state";
    ASSERT_TRUE(w.press(switchOf(QStringLiteral("uninstall:openclaw"))));
    ASSERT_TRUE(w.press(switchOf(QStringLiteral("uninstall:configs"))));
    ASSERT_TRUE(w.press(QStringLiteral("uninstallPrimary")));
    ASSERT_TRUE(JourneyWindow::waitFor([&] { return w.find(QStringLiteral("confirmationField")) != nullptr
                                                    && w.find(QStringLiteral("confirmationField"))->isVisible(); }, 10s));
    w.shoot(QStringLiteral("08-uninstall-confirmation"));
    ASSERT_TRUE(w.type(w.find(QStringLiteral("confirmationField")), QStringLiteral("UNINSTALL")));
    ASSERT_TRUE(w.press(QStringLiteral("confirmUninstall")));
    ASSERT_TRUE(JourneyWindow::waitFor([this] { return state().install()->isUninstalling(); }, 10s));
    ASSERT_TRUE(JourneyWindow::waitFor([this] { return !state().install()->isUninstalling(); }, 180s))
        << state().install()->uninstallLogs().toStdString();
    w.shoot(QStringLiteral("09-uninstalled"));
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/.openclaw"))) << state().install()->uninstallLogs().toStdString();
    if (gateway) {
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(gateway->pid))) << "the gateway process is gone";
        EXPECT_TRUE(process_table::groupMembers(gateway->pid).isEmpty()) << "and nothing of its group is left";
    }
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

// Every text shown below `item`, joined; a field shows what it displays (dots for a password),
// not what it holds.
QString journeyShownTextBelow(const QQuickItem *item)
{
    const QVariant displayed = item->property("displayText");
    QString text = (displayed.isValid() ? displayed : item->property("text")).toString();
    for (const QQuickItem *child : item->childItems())
        text += QLatin1Char('\n') + journeyShownTextBelow(child);
    return text;
}

// The files below `folder` that hold `secret`, relative to it.
QStringList journeyFilesHolding(const QString &folder, const QString &secret)
{
    QStringList holding;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.size() < 64 * 1024 * 1024 && file.open(QIODevice::ReadOnly) && file.readAll().contains(secret.toUtf8()))
            holding.append(QDir(folder).relativeFilePath(file.fileName()));
    }
    return holding;
}

} // namespace

// The same start in cloud mode: OpenRouter is the stub on loopback, reached with a made-up key that
// the user types once. The key goes to the tool's credential store and nowhere else. Its time is
// the guided setup as a user runs it (the tool's configuration and credential commands, a Node
// start each, the gateway installed and booted cold) and one real agent turn: the journey is one
// user's, each step standing on the one before.
TEST_F(FirstJourney, CloudModelAnswersWithTheKeyOnlyInTheToolsCredentialStore)
{
    using Screen = InstallerViewModel::Screen;
    const QString key = QStringLiteral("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");
    // A run of the key's middle: found wherever the key shows whole or cut short.
    const QString keyCore = key.mid(20, 24);
    viewtest::MessageLog messages;
    ASSERT_NO_FATAL_FAILURE(stub.startServer(home(), {QStringLiteral("--openrouter")}));
    ASSERT_NO_FATAL_FAILURE(
        openApplication(std::make_shared<OpenRouterService>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(stub.port)))));
    JourneyWindow &w = *window;
    QString shown;
    const auto noteScreen = [&] { shown += journeyShownTextBelow(w.window()->contentItem()); };

    // Cloud mode: the stub's catalog, its one model chosen, the key typed and verified.
    ASSERT_TRUE(w.press(QStringLiteral("startSetup")));
    ASSERT_EQ(state().core()->screen(), Screen::Options);
    ASSERT_TRUE(w.press(w.find(QStringLiteral("segment0"), w.find(QStringLiteral("modePicker")))));
    ASSERT_TRUE(w.find(QStringLiteral("apiKeyForm"))->isVisible());
    const QString model = QStringLiteral("openrouter/stub/qm-test");
    ASSERT_TRUE(JourneyWindow::waitFor([&] { return state().models()->selectedOpenRouterModel() == model; }, 20s))
        << state().models()->selectedOpenRouterModel().toStdString() << "\n" << logs().toStdString();
    ASSERT_TRUE(w.type(w.find(QStringLiteral("apiKeyField")), key));
    ASSERT_TRUE(w.press(QStringLiteral("verifyKey")));
    ASSERT_TRUE(JourneyWindow::waitFor([&] { return state().models()->openRouterKeyVerified(); }, 20s)) << w.text(QStringLiteral("keyStatus")).toStdString();
    w.shoot(QStringLiteral("cloud-01-options"));
    noteScreen();

    // The guided setup stores the key and the model, and starts the gateway.
    ASSERT_TRUE(w.press(QStringLiteral("runSetup")));
    ASSERT_TRUE(JourneyWindow::waitFor([this] { return state().core()->isRunning(); }, 10s)) << logs().toStdString();
    ASSERT_TRUE(JourneyWindow::waitFor([this] { return !state().core()->isRunning(); }, 900s)) << logs().toStdString();
    w.shoot(QStringLiteral("cloud-02-summary"));
    noteScreen();
    ASSERT_EQ(state().core()->screen(), Screen::Ready) << logs().toStdString();
    EXPECT_EQ(state().install()->statusService(), QStringLiteral("OK")) << logs().toStdString();
    EXPECT_TRUE(logs().contains(QStringLiteral("[OK] Step 2d - Write API key"))) << logs().toStdString();

    // The tool's OpenRouter provider is the stub; its key stays the stored credential.
    const QString provider
        = QStringLiteral(R"({"baseUrl":"http://127.0.0.1:%1/v1","api":"openai-completions","models":[{"id":"stub/qm-test","name":"QM Stub","contextWindow":32768,"maxTokens":1024}]})")
              .arg(stub.port);
    const auto set = openclaw({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("models.providers.openrouter"),
                               provider, QStringLiteral("--strict-json")});
    ASSERT_EQ(set.exitStatus, 0) << platform::ChildProcess::decode(set.output + set.errors).toStdString();

    // A message answered by the cloud model.
    ASSERT_TRUE(w.press(QStringLiteral("sidebarEntry:OpenClaw Chat")));
    ASSERT_EQ(state().core()->screen(), Screen::Chat);
    ASSERT_TRUE(JourneyWindow::waitFor([&] { return state().chat()->chatStatus() != QStringLiteral("Checking setup..."); }, 60s));
    const qsizetype before = state().chat()->chatMessages().size();
    ASSERT_TRUE(w.type(w.find(QStringLiteral("chatEditor")), QStringLiteral("Hello from the cloud journey")));
    ASSERT_TRUE(w.press(QStringLiteral("sendStopButton")));
    ASSERT_TRUE(JourneyWindow::waitFor([&] { return state().chat()->chatMessages().size() >= before + 2 && !state().chat()->chatIsSending(); }, 240s))
        << logs().toStdString();
    const ChatMessage reply = state().chat()->chatMessages().constLast();
    EXPECT_EQ(reply.role, QStringLiteral("assistant")) << reply.text.toStdString();
    EXPECT_EQ(reply.text, QStringLiteral("Stub reply from the Quillmere test model."));
    EXPECT_TRUE(reply.modelName.value_or(QString()).contains(QStringLiteral("stub/qm-test")))
        << reply.modelName.value_or(QString()).toStdString();
    EXPECT_FALSE(state().home()->modelUsageRecords().isEmpty()) << "the turn's usage is recorded";
    w.shoot(QStringLiteral("cloud-03-chat-answered"));
    noteScreen();

    // The key is in no log, on no screen, in no stored preference or other file: only in the
    // tool's credential store, its state database (with the database's journal), the private
    // snapshot of that database the tool takes for a read-only query and removes after it, or, for
    // older releases, an agent's auth profiles.
    const QRegularExpression credentialStore(QStringLiteral(
        R"(^\.openclaw/(state/openclaw\.sqlite(-wal|-shm)?|agents/[^/]+/agent/auth-profiles\.json)$)"
        R"(|^\.cache/openclaw/(openclaw-sqlite-readonly-v2-[^/]+/)+database\.sqlite(\.partial)?(-wal|-shm|-journal)?$)"));
    for (const QString &secret : {key, keyCore}) {
        EXPECT_FALSE(state().core()->logs().contains(secret)) << "the log shows the key";
        EXPECT_FALSE(shown.contains(secret)) << "a screen shows the key";
        for (const QString &file : journeyFilesHolding(home(), secret))
            EXPECT_TRUE(credentialStore.match(file).hasMatch()) << file.toStdString() << " holds the key";
    }
    const QStringList stores = journeyFilesHolding(home(), key);
    EXPECT_FALSE(stores.isEmpty()) << "the credential store holds the key";
    std::printf("the key is stored in: %s\n", qPrintable(stores.join(QStringLiteral(", "))));
    for (const QString &message : messages.messages())
        EXPECT_FALSE(message.contains(keyCore)) << "a diagnostic shows the key";
}

namespace {

// A user on a plain Linux desktop: the system's npm and an older Node (a `node` that says v20, as
// the system's packages offer), nothing else of Node or OpenClaw, and LM Studio's `lms` where LM
// Studio puts it, not on the search path. npm installs offline from a cache filled beforehand with
// what it would fetch. Its time is what a bare home costs a user: npm unpacking Node and then
// OpenClaw with its thousands of files, the gateway's cold boot, one real agent turn, Home's and
// the health check's reads of the tool, and the uninstall of all of it, each step standing on the
// one before.
class BareHomeJourney : public FirstJourney
{
protected:
    bool fakesNpm() const override { return false; }
};

TEST_F(BareHomeJourney, InstallsNodeAndOpenClawForTheUserAnswersAndUninstallsThemAgain)
{
    using Screen = InstallerViewModel::Screen;
    const QString npmCache = RealPeer::cacheDirectory() + QStringLiteral("/journey-npm");
    ASSERT_TRUE(QFileInfo::exists(npmCache + QStringLiteral("/.filled"))) << "run scripts/install-openclaw-peer.sh";

    // The search path without the peer's Node and OpenClaw; a `node` that reports v20 first on it.
    QStringList systemFolders;
    for (const QString &folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (folder != RealPeer::nodeBinDirectory() && folder != RealPeer::openclawBinDirectory() && folder != bin->path())
            systemFolders.append(folder);
    }
    const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"), systemFolders);
    ASSERT_FALSE(npm.isEmpty()) << "the system's npm (scripts/install-deps.sh installs it)";
    QString systemNode = QStandardPaths::findExecutable(QStringLiteral("node"), systemFolders);
    if (systemNode.isEmpty())
        systemNode = RealPeer::nodeBinary();
    const QString oldNode = bin->path() + QStringLiteral("/node");
    {
        QFile script(oldNode);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\n[ \"$1\" = --version ] && { echo v20.19.0; exit 0; }\nexec '" + systemNode.toUtf8() + "' \"$@\"\n");
    }
    QFile::setPermissions(oldNode, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnvironment environment;
    environment.set(QStringLiteral("PATH"), bin->path() + QLatin1Char(':') + systemFolders.join(QLatin1Char(':')));
    environment.set(QStringLiteral("npm_config_cache"), npmCache);
    environment.set(QStringLiteral("npm_config_offline"), QStringLiteral("true"));
    environment.set(QStringLiteral("npm_config_update_notifier"), QStringLiteral("false"));

    viewtest::MessageLog messages;
    ASSERT_NO_FATAL_FAILURE(openApplication());
    JourneyWindow &w = *window;

    // 1. Start-up finds no supported Node and offers to install one for this user.
    ASSERT_TRUE(JourneyWindow::waitFor([&] { return w.find(QStringLiteral("installNode")) != nullptr
                                                    && w.find(QStringLiteral("installNode"))->isVisible(); }, 60s))
        << "no offer to install Node";
    EXPECT_TRUE(w.text(QStringLiteral("homebrewMessage")).contains(QStringLiteral("Quillmere can install Node 26")));
    w.shoot(QStringLiteral("bare-01-node-offer"));
    ASSERT_TRUE(w.press(QStringLiteral("installNode")));
    ASSERT_TRUE(JourneyWindow::waitFor([this] { return state().install()->nodeInstallRunning(); }, 10s));
    ASSERT_TRUE(JourneyWindow::waitFor([this] { return !state().install()->nodeInstallRunning(); }, 600s)) << logs().toStdString();
    ASSERT_EQ(state().install()->statusNode(), QStringLiteral("OK")) << state().install()->nodeInstallMessage().toStdString();
    ASSERT_TRUE(JourneyWindow::waitFor([this] { return state().updates()->nodeUpToDate(); }, 60s))
        << state().updates()->nodeVersion().toStdString();
    const QString nodeFolder = platform::Paths::nodeFolder(home());
    EXPECT_TRUE(QFileInfo(nodeFolder + QStringLiteral("/bin/node")).isExecutable());
    EXPECT_TRUE(w.text(QStringLiteral("nodeInstallMessage")).contains(QStringLiteral("installed for this user")));
    w.shoot(QStringLiteral("bare-02-node-installed"));
    ASSERT_TRUE(w.press(QStringLiteral("closeHomebrewPrompt")));

    // 2. The guided setup installs OpenClaw into the user's npm prefix, with no administrator rights.
    const QString served = installLocalModel(home() + QStringLiteral("/.lmstudio/bin"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(QFileInfo(platform::Paths::npmUserPrefix(home()) + QStringLiteral("/bin/openclaw")).isExecutable());
    EXPECT_EQ(state().install()->statusOpenClaw(), QStringLiteral("OK")) << logs().toStdString();

    // 3. A message answered through LM Studio.
    ASSERT_TRUE(w.press(QStringLiteral("sidebarEntry:OpenClaw Chat")));
    ASSERT_TRUE(JourneyWindow::waitFor([&] { return state().chat()->chatStatus() != QStringLiteral("Checking setup..."); }, 60s));
    ASSERT_NO_FATAL_FAILURE(chatOnce(QStringLiteral("Hello from a bare home"), served));

    // 4. Home has nothing the user must do.
    EXPECT_TRUE(JourneyWindow::waitFor(
        [this] { return state().core()->openclawInstalledVersion() != QStringLiteral("Not installed"); }, 60s))
        << "the versions are read again after the install";
    const auto checkedBefore = state().core()->runtimeSnapshot().capturedAt;
    ASSERT_TRUE(w.press(QStringLiteral("sidebarEntry:Home")));
    ASSERT_EQ(state().core()->screen(), Screen::Home);
    // Home reads the setup afresh when it is shown; a user waits for that.
    ASSERT_TRUE(JourneyWindow::waitFor([&] { return !state().home()->isRefreshingHome()
                                                    && state().core()->runtimeSnapshot().capturedAt != checkedBefore
                                                    && state().core()->runtimeSnapshot().health != RuntimeHealth::Checking; },
                                       120s));
    EXPECT_NE(state().core()->runtimeSnapshot().health, RuntimeHealth::Blocked) << state().core()->runtimeSnapshot().statusTitle().toStdString();
    EXPECT_FALSE(journeyTextBelow(w.find(QStringLiteral("screenArea"))).contains(QStringLiteral("Action required")));
    w.shoot(QStringLiteral("bare-03-home"));

    // 5. The health check finds the token the install generated and LM Studio.
    ASSERT_TRUE(w.press(QStringLiteral("advancedLevel")));
    ASSERT_TRUE(w.press(QStringLiteral("sidebarEntry:Control Center")));
    ASSERT_TRUE(w.press(QStringLiteral("runHealthCheck")));
    ASSERT_TRUE(JourneyWindow::waitFor([&] { return w.find(QStringLiteral("runHealthCheck"))->isEnabled()
                                                    && w.text(QStringLiteral("healthCheckSummary")) != QStringLiteral("Not checked yet"); },
                                       120s));
    const QString health = journeyTextBelow(w.find(QStringLiteral("screenArea")));
    EXPECT_TRUE(health.contains(QStringLiteral("Token auth is configured"))) << health.toStdString();
    EXPECT_TRUE(health.contains(QStringLiteral("LM Studio app found"))) << health.toStdString();
    w.shoot(QStringLiteral("bare-04-health"));

    // 6. The uninstall takes away what the install added: the tool, its state and the user's Node.
    ASSERT_TRUE(w.press(QStringLiteral("sidebarEntry:Uninstall")));
    const auto switchOf = [&](const QString &row) { return w.find(QStringLiteral("switch"), w.find(row)); };
    const QStringList rows = {QStringLiteral("uninstall:openclaw"), QStringLiteral("uninstall:configs"),
                              QStringLiteral("uninstall:node")};
    ASSERT_TRUE(JourneyWindow::waitFor([&] {
        return std::all_of(rows.cbegin(), rows.cend(), [&](const QString &row) {
            QQuickItem *toggle = switchOf(row);
            return toggle && toggle->isEnabled();
        });
    }, 120s)) << "the uninstall screen never found what the install added";
    for (const QString &row : rows)
        ASSERT_TRUE(w.press(switchOf(row))) << row.toStdString();
    ASSERT_TRUE(w.press(QStringLiteral("uninstallPrimary")));
    ASSERT_TRUE(JourneyWindow::waitFor([&] { return w.find(QStringLiteral("confirmationField")) != nullptr
                                                    && w.find(QStringLiteral("confirmationField"))->isVisible(); }, 10s));
    ASSERT_TRUE(w.type(w.find(QStringLiteral("confirmationField")), QStringLiteral("UNINSTALL")));
    ASSERT_TRUE(w.press(QStringLiteral("confirmUninstall")));
    ASSERT_TRUE(JourneyWindow::waitFor([this] { return state().install()->isUninstalling(); }, 10s));
    ASSERT_TRUE(JourneyWindow::waitFor([this] { return !state().install()->isUninstalling(); }, 300s))
        << state().install()->uninstallLogs().toStdString();
    w.shoot(QStringLiteral("bare-05-uninstalled"));
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/.openclaw"))) << state().install()->uninstallLogs().toStdString();
    EXPECT_FALSE(QFileInfo::exists(platform::Paths::npmUserPrefix(home()) + QStringLiteral("/lib/node_modules/openclaw")))
        << state().install()->uninstallLogs().toStdString();
    EXPECT_FALSE(QFileInfo::exists(nodeFolder)) << state().install()->uninstallLogs().toStdString();
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
