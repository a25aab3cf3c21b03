/*
 * Builds the short description of the computer that the sidebar shows and the user can copy. A
 * refresh reads the facts on a pool thread through the engine's shell; the answer returns to the
 * controller, is formatted by two static functions that use no controller state, and is stored as
 * the machine details. Copying takes whatever text was stored last and starts no read of its own.
 * A request counter decides which of several overlapping refreshes may store its answer.
 */
#include "install/InstallController.h"

#include "core/ViewModelUtilities.h"
#include "engine/InstallerEngine.h"
#include "modelchoice/LocalModelsController.h"
#include "platform/WorkerCall.h"

#include <QtCore/QThreadPool>

#include <algorithm>

// The identifier is tried first, by prefix, and the name only when no prefix fits. The comma
// closes the family number: "Mac15,9" matches "Mac15," and gives "2023/2024", while "Mac150,1"
// would not.
std::optional<QString> InstallController::machineYear(const QString &modelIdentifier, const QString &modelName)
{
    const QString identifier = modelIdentifier.trimmed();
    const QString name = modelName.toLower();
    const auto identifierStarts = [&identifier](std::initializer_list<const char *> prefixes) {
        return std::any_of(prefixes.begin(), prefixes.end(),
                           [&identifier](const char *prefix) { return identifier.startsWith(QLatin1String(prefix)); });
    };
    if (identifierStarts({"Mac14,13", "Mac14,14"}))
        return QStringLiteral("2023");
    if (identifierStarts({"Mac13,1", "Mac13,2"}))
        return QStringLiteral("2022");
    if (identifierStarts({"Mac15,"}))
        return QStringLiteral("2023/2024");
    if (identifierStarts({"Mac16,"}))
        return QStringLiteral("2024/2025");
    if (name.contains(QLatin1String("m2")))
        return QStringLiteral("2023");
    if (name.contains(QLatin1String("m1")))
        return QStringLiteral("2020/2022");
    return std::nullopt;
}

QString InstallController::machineDetailsText(const platform::MachineFacts &facts)
{
    QStringList lines;
    if (!facts.modelName.isEmpty())
        lines.append(QStringLiteral("Model: ") + facts.modelName);
    // The year table knows Macs only: without a Mac identifier (every other system) it says
    // nothing rather than guess from the name of some other computer.
    if (!facts.productVersion.isEmpty() || !facts.modelIdentifier.isEmpty()) {
        if (const auto year = machineYear(facts.modelIdentifier, facts.modelName))
            lines.append(QStringLiteral("Year: ") + *year);
    }
    if (!facts.modelIdentifier.isEmpty())
        lines.append(QStringLiteral("ID: ") + facts.modelIdentifier);
    if (!facts.volumeName.isEmpty())
        lines.append(QStringLiteral("Disk: ") + facts.volumeName);
    // The os-release text is consulted only when there is no product version, so at most one
    // system line is added.
    if (!facts.productVersion.isEmpty()) {
        lines.append(QStringLiteral("macOS ") + facts.productVersion + QStringLiteral(" (") + facts.buildVersion
                     + QLatin1Char(')'));
    } else if (!facts.osRelease.isEmpty()) {
        const QMap<QString, QString> release = ViewModelUtilities::parseEnv(facts.osRelease);
        const QString system = release.value(QStringLiteral("PRETTY_NAME"), release.value(QStringLiteral("NAME"))).trimmed();
        if (!system.isEmpty())
            lines.append(system);
    }
    // With no lines this is an empty string, which copyMachineDetails relies on to leave the
    // section out.
    return lines.join(QLatin1Char('\n'));
}

void InstallController::refreshMachineDetails()
{
    // If refreshes 1 and 2 overlap, the counter stands at 2, so answer 1 is dropped even when it
    // arrives last.
    const int request = ++m_machineDetailsRequest;
    // The worker holds its own share of the engine and never touches the controller.
    const std::shared_ptr<InstallerEngine> probeEngine = engine;
    const QFuture<platform::MachineFacts> facts = WorkerCall::start(*QThreadPool::globalInstance(), [probeEngine] {
        // None of these names OpenClaw, so the profile guard never stops them.
        return platform::MachineIdentity::read(
            [probeEngine](const QString &command) { return probeEngine->runShell(command, false, true).output; });
    });
    WorkerCall::whenAnswered(this, facts, [this, request](const platform::MachineFacts &answer) {
        if (request == m_machineDetailsRequest)
            setMachineDetails(machineDetailsText(answer));
    });
}

void InstallController::refreshSidebarDetails()
{
    refreshMachineDetails();
    refreshVersions();
}

void InstallController::copyMachineDetails()
{
    QString text = QStringLiteral("Machine\n") + m_localModels.chip() + QLatin1Char('\n') + m_localModels.ram();
    // The blank line separates the chip and memory from the details; without details the text ends
    // after the memory.
    if (!m_machineDetails.isEmpty())
        text += QStringLiteral("\n\n") + m_machineDetails;
    m_core.copyText(text);
    m_models.publishModeSwitchStatus(QStringLiteral("Machine info copied"), true);
}
