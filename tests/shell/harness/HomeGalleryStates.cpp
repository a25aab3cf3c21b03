/*
 * Fills the view model with fixed runtime, usage and log data for the Home and Control Center
 * pages, without asking a gateway or measuring the machine. The runtime methods start from the
 * checking snapshot, change the fields that matter and publish the result through the core part.
 * Each method writes only its own values, so the channels, skills and jobs set by showReady remain
 * if showBlocked follows. A null state leaves everything as it was.
 */
#include "shell/harness/HomeGalleryStates.h"

#include "shell/InstallerViewModel.h"

#include <QtQml/QQmlEngine>

namespace viewtest {

void HomeGalleryStates::registerForPages()
{
    // The static makes the registration happen on the first call only. It has to come before a
    // page that imports the module is loaded, or the name HomeStates cannot be resolved.
    static const bool registered = [] {
        qmlRegisterSingletonType<HomeGalleryStates>("Quillmere.ViewTest", 1, 0, "HomeStates",
                                                    [](QQmlEngine *, QJSEngine *) -> QObject * { return new HomeGalleryStates; });
        return true;
    }();
    Q_UNUSED(registered);
}

void HomeGalleryStates::showChecking(InstallerViewModel *state)
{
    if (state)
        state->core()->setRuntimeSnapshot(RuntimeSnapshot::checking());
}

// Shows a runtime that works but has warnings. The number of issues is free: 0 gives the Attention
// health with an empty issue list.
void HomeGalleryStates::showAttention(InstallerViewModel *state, int issues)
{
    if (!state)
        return;
    // Fields not assigned below keep the value they have while checking. That includes modelReady,
    // which showReady sets and this method does not, in keeping with the "Model not loaded" issue.
    RuntimeSnapshot snapshot = RuntimeSnapshot::checking();
    snapshot.capturedAt = platform::ReferenceDate::now();
    snapshot.health = RuntimeHealth::Attention;
    snapshot.gatewayReady = snapshot.openClawInstalled = snapshot.authReady = true;
    snapshot.openClawVersion = QStringLiteral("OpenClaw 2026.9.6 (3f2a9c1)");
    snapshot.route = RuntimeRoute::Local;
    snapshot.modelID = QStringLiteral("lmstudio/qwen/qwen3-coder-30b-a3b-instruct-mlx-q4_k_m-gguf-latest");
    snapshot.authLabel = QStringLiteral("Authentication ready");
    // The entries are identical, ID included, so they can be told apart only by their position in
    // the list.
    for (int index = 0; index < issues; ++index)
        snapshot.issues.append({QStringLiteral("local-model"), QStringLiteral("Model not loaded"),
                                QStringLiteral("Load the model in LM Studio."), RuntimeIssue::Severity::Warning});
    state->core()->setRuntimeSnapshot(snapshot);
}

void HomeGalleryStates::showBlocked(InstallerViewModel *state)
{
    if (!state)
        return;
    RuntimeSnapshot snapshot = RuntimeSnapshot::checking();
    snapshot.capturedAt = platform::ReferenceDate::now();
    snapshot.health = RuntimeHealth::Blocked;
    // Only the installation is marked as present. The gateway and authentication flags are not
    // set, and the first two issues below give the reasons for that.
    snapshot.openClawInstalled = true;
    snapshot.route = RuntimeRoute::Cloud;
    snapshot.modelID = QStringLiteral("openrouter/moonshotai/kimi-k2");
    snapshot.authLabel = QStringLiteral("No API key");
    // The two blocking issues come before the warning. The list is assigned, so it replaces any
    // issues the checking snapshot holds.
    snapshot.issues = {
        {QStringLiteral("gateway"), QStringLiteral("Gateway is not running"), QStringLiteral("Start the gateway from Help."),
         RuntimeIssue::Severity::Blocking},
        {QStringLiteral("auth"), QStringLiteral("No OpenRouter key"), QStringLiteral("Add a key on the Models screen."),
         RuntimeIssue::Severity::Blocking},
        {QStringLiteral("lmstudio"), QStringLiteral("LM Studio is not running"), QStringLiteral("Local models are unavailable."),
         RuntimeIssue::Severity::Warning},
    };
    state->core()->setRuntimeSnapshot(snapshot);
    // The current model is kept apart from the snapshot's modelID, so both are set to the same
    // route; changing one alone would let the page name two models.
    state->core()->setCurrentModel(QStringLiteral("openrouter/moonshotai/kimi-k2"));
}

void HomeGalleryStates::showReady(InstallerViewModel *state)
{
    if (!state)
        return;
    RuntimeSnapshot snapshot = RuntimeSnapshot::checking();
    snapshot.capturedAt = platform::ReferenceDate::now();
    snapshot.health = RuntimeHealth::Ready;
    snapshot.gatewayReady = snapshot.openClawInstalled = snapshot.modelReady = snapshot.authReady = true;
    snapshot.route = RuntimeRoute::Local;
    snapshot.modelID = QStringLiteral("lmstudio/qwen/qwen3-8b");
    snapshot.authLabel = QStringLiteral("Local");
    state->core()->setRuntimeSnapshot(snapshot);
    // The core part has its own gateway flag beside gatewayReady in the snapshot. Both must say
    // that the gateway is up for the page to be consistent.
    state->core()->setGatewayIsRunning(true);
    state->core()->setCurrentModel(QStringLiteral("lmstudio/qwen/qwen3-8b"));
    state->models()->setInferenceMode(InstallerViewModel::InferenceMode::Local);
    ChannelInfo telegram;
    telegram.id = QStringLiteral("telegram");
    telegram.label = QStringLiteral("Telegram");
    // The two channels are up in different ways: Telegram is connected and has an account, while
    // Discord is only marked as running and has no account listed.
    telegram.connected = true;
    telegram.accounts = {QStringLiteral("default")};
    ChannelInfo discord;
    discord.id = QStringLiteral("discord");
    discord.label = QStringLiteral("Discord");
    discord.running = true;
    state->channels()->setChannels({telegram, discord});
    state->channels()->setChannelsStatus(QStringLiteral("2 channels"));
    OpenClawSkill weather;
    weather.name = QStringLiteral("weather");
    weather.eligible = true;
    state->skills()->installedSkillsModel()->setSkills({weather});
    state->skills()->setSkillsStatus(QStringLiteral("1 skill"));
    CronJobInfo job;
    job.id = job.name = QStringLiteral("morning-brief");
    state->cron()->setCronJobs({job});
    state->channels()->setChannelSetupLogs(QStringLiteral("[OK] Telegram connected\n[OK] Discord gateway running\n"));
    state->core()->setHealthLogs(QStringLiteral("[OK] Gateway healthy\n"));
    state->models()->setModelsApplyStatus(QStringLiteral("Applied lmstudio/qwen/qwen3-8b to OpenClaw."));
    state->core()->setOpenclawInstalledVersion(QStringLiteral("OpenClaw 2026.9.6 (eb377ac)"));
    // Taken once, so both usage records carry exactly the same time.
    const platform::ReferenceDate now = platform::ReferenceDate::now();
    // In each record the third number is the sum of the two before it: 1500 + 300 = 1800 and 90000
    // + 12000 = 102000. Keep that when changing them. The IDs are new on each call.
    state->home()->setModelUsageRecords({
        {QUuid::createUuid(), now, QStringLiteral("lmstudio/qwen/qwen3-8b"), 1500, 300, 1800, 0},
        {QUuid::createUuid(), now, QStringLiteral("openrouter/moonshotai/kimi-k2"), 90000, 12000, 102000, 0.1},
    });
}

void HomeGalleryStates::showMachineSample(InstallerViewModel *state, bool measured)
{
    if (!state)
        return;
    SystemUsageSnapshot usage;
    usage.cpuPercent = 71.4;
    // Used and available memory add up to the total: 13.9 + 2.1 = 16.
    usage.memoryUsedGB = 13.9;
    usage.memoryAvailableGB = 2.1;
    usage.memoryTotalGB = 16;
    usage.swapUsedGB = 4.2;
    usage.swapTotalGB = 6;
    usage.lmStudioMemoryMB = 5120;
    usage.openclawMemoryMB = 312;
    usage.nodeMemoryMB = 540;
    state->home()->publishMachineUsage(usage);
    // Set after the usage is published, so the caller's choice is the last value written. With
    // false, the figures are present but marked as not measured.
    state->home()->setHasMachineUsageSnapshot(measured);
}

void HomeGalleryStates::showControlCenterLoaded(InstallerViewModel *state)
{
    if (!state)
        return;
    // Called first for the usage figures, with the flag off, so the page has numbers that do not
    // count as a measured snapshot.
    showMachineSample(state, false);
    QList<ProcessUsageItem> processes;
    // Values fall with the index, so the list is already sorted from highest to lowest: the first
    // entry has PID 41000, 92.6 and 4096, the tenth has PID 41153, 11.6 and 676. From a twelfth
    // entry on, both usage values would be negative.
    for (int i = 0; i < 10; ++i)
        processes.append({QUuid::createUuid(), 41000 + 17 * i, 92.6 - 9 * i, 4096 - 380 * i,
                          QStringLiteral("/Applications/LM Studio.app/Contents/Resources/app/.webpack/lms-helper-%1 --serve "
                                         "--port 1234 --a-very-long-argument-list-that-does-not-fit")
                              .arg(i + 1)});
    state->home()->setTopProcesses(processes);
    state->core()->setGatewayIsRunning(true);
    state->core()->setCurrentModel(QStringLiteral("openrouter/moonshotai/kimi-k2"));
    state->models()->setOpenRouterModelsLive({
        {QStringLiteral("openrouter/moonshotai/kimi-k2"), QStringLiteral("Kimi K2")},
        {QStringLiteral("openrouter/deepseek/deepseek-v4-flash"), QStringLiteral("DeepSeek V4 Flash")},
    });
    // The selection is the first model of the live list and also the current model, so the picker
    // has a matching entry and shows no pending change.
    state->home()->setSelectedControlModel(QStringLiteral("openrouter/moonshotai/kimi-k2"));
    QString log = QStringLiteral("Restarting gateway...\n[OK] Gateway restarted\n");
    // Adds 30 lines, for PIDs 41000 to 41029, to the two above, which makes a log of 32 lines.
    for (int i = 0; i < 30; ++i)
        log += QStringLiteral("[OK] Sent TERM to PID %1\n").arg(41000 + i);
    state->core()->setControlCenterLogs(log);
}

} // namespace viewtest
