#pragma once

#include "automation/AutomationReceipt.h"

#include <QtCore/QString>

// The `openclaw --no-color cron` command lines of the scheduled-jobs actions, their time limits and
// how their answers read. Values are quoted by the one shell-word helper. Pure; any thread.
namespace CronCommandLines {

// Seconds. One set for the process; tests shorten them.
struct Limits
{
    int change = 45;  // add, edit, enable, disable, rm
    int run = 120;    // run now, waiting for the run
    int listing = 45; // list and runs: a tool that never answers must not keep the list busy
};
Limits &limits();

QString listJobs();
QString runHistory(const QString &jobID);
// Waits for the run to end (10 s less than the runner's limit), so that the answer says how it went.
QString runNow(const QString &jobID, int limitSeconds);
QString setEnabled(const QString &jobID, bool enabled);
QString remove(const QString &jobID);

// "OpenClaw Cron command timed out after 45s. Its remote state is unknown; …"
QString timeoutText(int limitSeconds);

// How a waited run ended: completed with status "ok" succeeded, completed otherwise failed, queued
// but not completed unknown; without such an answer the exit status decides (0 succeeded, 124
// unknown, else failed).
AutomationReceipt::Status runOutcome(int exitCode, const QString &output);

// What the job form sends. `scheduleValue` and the name and message are trimmed by the caller's
// rules; see saveCommand.
struct JobSave
{
    QString editingJobID; // empty: a new job
    QString name;
    QString agentID;
    QString message;
    QString scheduleKind;
    QString scheduleValue;
    QString timeZoneID;
    QString deliveryArguments;
};
// `cron add … --json 2>&1` for a new job, `cron edit '<id>' … 2>&1` for an edit. Only a new job
// is given a session: an edit leaves the session of the job (the heartbeat runs in "main").
QString saveCommand(const JobSave &save);

// The delivery options: "--no-deliver", "--announce --channel last", or the channel with its
// account and destination (trimmed) when given.
QString deliveryArguments(const QString &mode, const QString &channel, const QString &account, const QString &to);

} // namespace CronCommandLines
