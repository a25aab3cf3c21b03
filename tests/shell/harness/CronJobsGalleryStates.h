#pragma once

#include <QtCore/QObject>

class InstallerViewModel;

namespace viewtest {

// Fills the state object with the jobs, agents, channels, runs and receipts that the Cron Jobs
// gallery pages and view checks show; nothing runs. Registered for the pages as the singleton
// CronJobsStates of the module Quillmere.ViewTest.
class CronJobsGalleryStates : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static void registerForPages();

    // The jobs a real gateway listed (its own heartbeat among them), the agent "main", a running
    // Telegram channel, a job with a missing agent, runs ok and failed, and a failed receipt.
    Q_INVOKABLE void showRecordedJobs(InstallerViewModel *state);
    // The first job held for deletion, as its row's Delete leaves it.
    Q_INVOKABLE void holdForDeletion(InstallerViewModel *state);
    // Nothing loaded: no job, agent, channel, run, receipt or log.
    Q_INVOKABLE void showNothing(InstallerViewModel *state);
    // The latest run started here as "Running", "Succeeded", "Failed" or "Unknown", with its output.
    Q_INVOKABLE void showReceipt(InstallerViewModel *state, const QString &status);
    // An activity log of a hundred lines.
    Q_INVOKABLE void showLongActivityLog(InstallerViewModel *state);

    // The job form as "New Job" leaves it over the recorded jobs: the default agent, 30 minutes.
    Q_INVOKABLE void openNewJobForm(InstallerViewModel *state);
    // The form editing a one-shot job that delivers to a chosen Telegram chat, with two chats known.
    Q_INVOKABLE void openOneShotEdit(InstallerViewModel *state);
    // The form choosing a channel where none is usable, for an agent not listed while agents load.
    Q_INVOKABLE void openFormWithoutChannels(InstallerViewModel *state);
};

} // namespace viewtest
