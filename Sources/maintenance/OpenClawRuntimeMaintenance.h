#pragma once

#include "engine/InstallerEngine.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "platform/Environment.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <functional>
#include <optional>

// The frame every operation on the OpenClaw runtime runs in: built afresh for one operation with
// its outside effects injected (command runner, progress sink, sleeper), so the logic can be
// exercised without the real system. Holds no state between operations.
class OpenClawRuntimeMaintenance
{
public:
    using Run = std::function<ShellResult(const QString &commandLine)>;
    using Report = std::function<void(const QString &line)>;
    using Wait = std::function<void(double seconds)>;

    OpenClawRuntimeMaintenance(QString home, platform::Environment environment, Run run, Report report = {},
                               Wait wait = {});

    const QString &home() const { return m_home; }
    const platform::Environment &environment() const { return m_environment; }
    void report(const QString &line) const { m_report(line); }
    void wait(double seconds) const { m_wait(seconds); }

    // Seconds between progress pulses of a long command.
    double progressInterval = 15;
    // Where the update transaction recorded its recovery backup; none until it does.
    std::optional<QString> backupPath;

    // The one process-wide maintenance lock. Holders make exactly one non-blocking attempt
    // (std::unique_lock with std::try_to_lock) and refuse at once with their own text; nobody waits.
    static QMutex &lock();

    // Runs the command; exit 0 gives the trimmed output, anything else throws
    // "<stage> failed (<status>).\n<output>".
    QString checked(const QString &command, const QString &stage) const;

    // The command behind the alarm wrapper, which ends it with SIGALRM after `seconds`.
    static QString bounded(const QString &command, int seconds);

    // Runs the command while "<status> (<N>s elapsed)…" is reported every progressInterval seconds.
    ShellResult runWithProgressPulse(const QString &command, const QString &status) const;

    // The flags an `npm i -g openclaw…` line needs for npm's version text: from npm 11.16 on, npm
    // runs no install scripts unless allowed, and OpenClaw's own is needed (" --allow-scripts=openclaw",
    // with its leading blank); earlier npm needs none (an empty text).
    static QString npmLifecycleFlags(const QString &version);

    // The text before the earliest appended log or diagnostic section; classifiers read only this.
    static QString primarySection(const QString &text);

    // The runtime maintenance acts on: the managed installation when one is selected, otherwise the
    // `openclaw` found on the login shell's search path. Throws MaintenanceError when it cannot be
    // identified safely.
    OpenClawRuntimeInstallation installation() const;

private:
    QString m_home;
    platform::Environment m_environment;
    Run m_run;
    Report m_report;
    Wait m_wait;
};
