#pragma once

#include "AutomationWorld.h"
#include "agents/FakeOpenClawFixture.h"
#include "automation/CronCommandLines.h"
#include "shell/StateObjectFixture.h"

#include <memory>

// The scheduled jobs and the board built alone over a fake `openclaw` first on PATH and an empty
// OpenClaw configuration, with the scheduled-job command limits put back afterwards. The whole
// application (`makeState`) is there for the checks of what a start reads back of the records.
class CronJobsFixture : public FakeOpenClawFixture<StateObjectFixture>
{
protected:
    ~CronJobsFixture() override { CronCommandLines::limits() = savedCronLimits; }

    std::unique_ptr<AutomationWorld> makeWorld() { return std::make_unique<AutomationWorld>(); }

    // The calls whose arguments hold these words in a row.
    qsizetype callsWith(const QStringList &words)
    {
        qsizetype count = 0;
        for (const QStringList &arguments : calls()) {
            for (qsizetype at = 0; at + words.size() <= arguments.size(); ++at) {
                if (arguments.mid(at, words.size()) == words) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }
    static QStringList argv(std::initializer_list<const char *> arguments)
    {
        QStringList list;
        for (const char *argument : arguments)
            list << QString::fromUtf8(argument);
        return list;
    }

    // Waits for every loading flag and in-flight history load to settle.
    bool idle(const CronController &cron)
    {
        const auto quiet = [&cron] {
            return !cron.cronJobsIsLoading() && !cron.cronCreateIsRunning() && !cron.cronDeleteIsRunning()
                   && cron.cronManualRunInFlightJobIDs().isEmpty() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        };
        for (int round = 0; round < 3; ++round) { // an answer may start more work (histories)
            if (!waitUntil(quiet))
                return false;
            settle();
        }
        return waitUntil(quiet);
    }
    static QString lastLogLine(const CronController &cron) { return cron.cronJobLogs().split(QLatin1Char('\n')).last(); }

    CronCommandLines::Limits savedCronLimits = CronCommandLines::limits();
};
