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
    int run = 120;    // run now: the tool's own wait for the run (`--wait-timeout`)
    int listing = 45; // list and runs: a tool that never answers must not keep the list busy
    // What a change's or a run's limit leaves for Node and the tool to start before their work:
    // a busy machine may take a minute or more over that, and a start is not work that stopped
    // answering. The runner's limit is the work's plus this.
    int toolStart = 120;
};
Limits &limits();
// The runner's limit for a command whose work has `workSeconds`: the work's and the tool's start.
int runnerLimit(int workSeconds);

QString listJobs();
QString runHistory(const QString &jobID);
// Waits for the run to end, at most `waitSeconds` counted by the tool once it has queued the run,
// so that the answer says how it went. The runner's limit is runnerLimit(waitSeconds).
QString runNow(const QString &jobID, int waitSeconds);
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
