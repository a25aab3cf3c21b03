/*
 * Builds the shell text for the cron actions and turns a finished run's exit code and printed
 * answer into a receipt status. Each full command line starts from the same prefix and ends by
 * folding stderr into stdout, so a caller finds the tool's errors in the one output it reads. Ids
 * and free text pass through the shell quoting helper; numbers and fixed options are joined as
 * they are. Nothing is executed here: callers hand the text to a runner with a limit in seconds,
 * and exit code 124 stands for a limit that ran out.
 */
#include "automation/CronCommandLines.h"

#include "engine/InstallerEngine.h"
#include "platform/ShellQuote.h"

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

namespace CronCommandLines {

namespace {

QString cronPrefix()
{
    return QStringLiteral("openclaw --no-color cron ");
}

} // namespace

Limits &limits()
{
    // Handed out by reference, so a changed value applies to later calls; a command already
    // started keeps the limit it was given.
    static Limits shared;
    return shared;
}

int runnerLimit(int workSeconds)
{
    // A negative start allowance counts as zero, so the result is never below the work's own time.
    // By default a change gets 45 + 120 = 165 seconds.
    return workSeconds + std::max(0, limits().toolStart);
}

QString listJobs()
{
    return cronPrefix() + QStringLiteral("list --all --json 2>&1");
}

QString runHistory(const QString &jobID)
{
    return cronPrefix() + QStringLiteral("runs --id ") + platform::shellQuote(jobID) + QStringLiteral(" --limit 3 2>&1");
}

QString runNow(const QString &jobID, int waitSeconds)
{
    // Zero or a negative wait is still sent as `1s`.
    return cronPrefix() + QStringLiteral("run ") + platform::shellQuote(jobID) + QStringLiteral(" --wait --wait-timeout ")
           + QString::number(std::max(1, waitSeconds)) + QStringLiteral("s 2>&1");
}

QString setEnabled(const QString &jobID, bool enabled)
{
    return cronPrefix() + (enabled ? QStringLiteral("enable ") : QStringLiteral("disable ")) + platform::shellQuote(jobID)
           + QStringLiteral(" 2>&1");
}

QString remove(const QString &jobID)
{
    return cronPrefix() + QStringLiteral("rm ") + platform::shellQuote(jobID) + QStringLiteral(" --json 2>&1");
}

QString timeoutText(int limitSeconds)
{
    return QStringLiteral("OpenClaw Cron command timed out after ") + QString::number(limitSeconds)
           + QStringLiteral("s. Its remote state is unknown; no retry was started. Check Cron Jobs before any manual retry.");
}

AutomationReceipt::Status runOutcome(int exitCode, const QString &output)
{
    using Status = AutomationReceipt::Status;
    // After a time limit, whatever was printed before the cut is not read as an answer.
    if (exitCode != 124) {
        if (const std::optional<QJsonObject> answer = InstallerEngine::firstJSONObject(output)) {
            // The printed answer outranks the exit code: completed with status `error` is failed
            // even when the tool exits with 0.
            if (answer->value(QLatin1String("completed")).toBool(false))
                return answer->value(QLatin1String("status")).toString() == QLatin1String("ok") ? Status::succeeded
                                                                                                 : Status::failed;
            if (answer->value(QLatin1String("enqueued")).toBool(false) || answer->value(QLatin1String("queued")).toBool(false))
                return Status::unknown; // queued: how it went was never seen
        }
    }
    // Also reached when a JSON object was found that says neither completed nor queued.
    if (exitCode == 0)
        return Status::succeeded;
    return exitCode == 124 ? Status::unknown : Status::failed;
}

QString deliveryArguments(const QString &mode, const QString &channel, const QString &account, const QString &to)
{
    if (mode == QLatin1String("none"))
        return QStringLiteral("--no-deliver");
    // An empty or unfamiliar mode also falls back to the last channel.
    if (mode != QLatin1String("channel"))
        return QStringLiteral("--announce --channel last");
    QStringList parts{QStringLiteral("--announce"), QStringLiteral("--channel ") + platform::shellQuote(channel)};
    if (!account.trimmed().isEmpty())
        parts << QStringLiteral("--account ") + platform::shellQuote(account.trimmed());
    if (!to.trimmed().isEmpty())
        parts << QStringLiteral("--to ") + platform::shellQuote(to.trimmed());
    return parts.join(QLatin1Char(' '));
}

QString saveCommand(const JobSave &save)
{
    const bool adding = save.editingJobID.isEmpty();
    QStringList parts{adding ? cronPrefix() + QStringLiteral("add")
                             : cronPrefix() + QStringLiteral("edit ") + platform::shellQuote(save.editingJobID),
                      QStringLiteral("--name ") + platform::shellQuote(save.name),
                      QStringLiteral("--agent ") + platform::shellQuote(save.agentID),
                      QStringLiteral("--message ") + platform::shellQuote(save.message)};
    if (adding)
        parts << QStringLiteral("--session isolated");
    // An unfamiliar kind is sent as an interval.
    const QString option = save.scheduleKind == QLatin1String("cron") ? QStringLiteral("--cron")
                           : save.scheduleKind == QLatin1String("at") ? QStringLiteral("--at")
                                                                      : QStringLiteral("--every");
    parts << option + QLatin1Char(' ') + platform::shellQuote(save.scheduleValue);
    // An `at` value written by the form carries its offset in the text, so only a cron expression
    // needs the zone beside it.
    if (save.scheduleKind == QLatin1String("cron"))
        parts << QStringLiteral("--tz ") + platform::shellQuote(save.timeZoneID);
    // Already quoted piece by piece; quoting it again would turn several options into one word.
    if (!save.deliveryArguments.isEmpty())
        parts << save.deliveryArguments;
    if (adding)
        parts << QStringLiteral("--json");
    parts << QStringLiteral("2>&1");
    return parts.join(QLatin1Char(' '));
}

} // namespace CronCommandLines
