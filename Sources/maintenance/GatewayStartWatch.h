#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// A gateway that was started, or found starting, and has not yet answered healthy: whether it is
// still visibly at work, and so worth another poll, and what it is doing.
//
// It is while its process runs and its start-up logs show no failed start. A status that gave no
// answer at all (it ran out of time on a busy machine) says nothing about the process, so the last
// answer holds. It is waited for `quietSeconds` from the start, or from the last new line the
// gateway wrote to its start-up logs (a fresh gateway loads its plugins for minutes on a loaded
// machine, and says so as it goes), never past `boundSeconds` from the start. Lines that the status
// polls themselves make it write ("[ws]" requests) are no progress. Once it has said that it is
// ready, it writes nothing more while its status check may still run out of time on a busy
// machine: it is then waited for up to `boundSeconds` from that line, whatever the quiet spell.
class GatewayStartWatch
{
public:
    GatewayStartWatch(QStringList logPaths, QMap<QString, quint64> baseline, double now, double quietSeconds,
                      double boundSeconds);

    // One poll that did not finish the wait: its status output, the start-up log evidence after
    // the baseline and the time.
    void observe(const QString &statusOutput, const QString &evidence, double now);

    // Until when the gateway is waited for, as it stands.
    double deadline() const;
    // Whether it is still starting and within its deadline at `now`.
    bool stillStarting(double now) const;
    // What the wait is for, with the last line the gateway wrote while starting when there is one:
    // "The Gateway is still starting (<line>). Waiting for RPC...", or, once it said it is ready,
    // "The Gateway is ready but has not answered yet. Waiting for RPC...". Secrets are masked.
    QString waiting() const;
    // waiting() when it differs from what this returned last, otherwise empty: what a caller
    // reports while it goes on waiting.
    QString newWaiting();

    // The last line the gateway wrote to `logPaths` after `baseline` (of the log written last),
    // without its colours, that is no "[ws]" request; empty when none.
    static QString lastStartupLine(const QStringList &logPaths, const QMap<QString, quint64> &baseline);
    // Whether the gateway wrote its "[gateway] ready" line to `logPaths` after `baseline`.
    static bool saidReady(const QStringList &logPaths, const QMap<QString, quint64> &baseline);

private:
    QStringList m_logPaths;
    QMap<QString, quint64> m_baseline;
    double m_started;
    double m_quiet;
    double m_bound;
    double m_lastProgress;
    QString m_lastLine;
    std::optional<double> m_readyAt;
    QString m_told;
    bool m_processRuns = true;
    bool m_failed = false;
};
