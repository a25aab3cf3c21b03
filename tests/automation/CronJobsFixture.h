#pragma once

#include "automation/CronCommandLines.h"
#include "shell/StateObjectFixture.h"
#include "support/FakeToolFolder.h"

// A state object with a fake `openclaw` first on PATH and an empty OpenClaw configuration. The
// command limits are put back afterwards.
class CronJobsFixture : public StateObjectFixture
{
protected:
    CronJobsFixture()
    {
        tools.putFirstOnPath();
        home.write(QStringLiteral(".openclaw/openclaw.json"), "{}\n");
    }
    ~CronJobsFixture() override { CronCommandLines::limits() = savedLimits; }

    FakeTool &openclaw() { return tools.tool(QStringLiteral("openclaw")); }
    // The arguments of every call the fake received, in order.
    QList<QStringList> calls()
    {
        QList<QStringList> list;
        for (const FakeCall &call : openclaw().calls())
            list << call.arguments;
        return list;
    }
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
    static QStringList words(const char *text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); }

    // Waits for every loading flag and in-flight history load to settle.
    bool idle(InstallerViewModel &state)
    {
        const auto quiet = [&state] {
            return !state.cronJobsIsLoading() && !state.cronCreateIsRunning() && !state.cronDeleteIsRunning()
                   && state.cronManualRunInFlightJobIDs().isEmpty() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        };
        for (int round = 0; round < 3; ++round) { // an answer may start more work (histories)
            if (!waitUntil(quiet))
                return false;
            settle();
        }
        return waitUntil(quiet);
    }
    static QString lastLogLine(const InstallerViewModel &state) { return state.cronJobLogs().split(QLatin1Char('\n')).last(); }

    FakeToolFolder tools;
    CronCommandLines::Limits savedLimits = CronCommandLines::limits();
};
