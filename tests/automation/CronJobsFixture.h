#pragma once

#include "agents/AgentsFixture.h"
#include "automation/CronCommandLines.h"

// The agents' world (a fake `openclaw` first on PATH, an empty OpenClaw configuration), with the
// scheduled-job command limits put back afterwards.
class CronJobsFixture : public AgentsFixture
{
protected:
    ~CronJobsFixture() override { CronCommandLines::limits() = savedCronLimits; }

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
    bool idle(InstallerViewModel &state)
    {
        const CronController &cron = *state.cron();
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
    static QString lastLogLine(const InstallerViewModel &state)
    {
        return state.cron()->cronJobLogs().split(QLatin1Char('\n')).last();
    }

    CronCommandLines::Limits savedCronLimits = CronCommandLines::limits();
};
