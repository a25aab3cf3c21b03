#pragma once

#include "engine/InstallerEngine.h"

#include <QtCore/QString>

// How the developer workspace's git and GitHub commands run and report.
class DeveloperCommand
{
public:
    DeveloperCommand() = delete;

    // One command line through a login shell of an engine of its own, standard error merged into
    // the output and the OpenClaw selection guard on (a project under ~/.openclaw names it). Each
    // output line, redacted, reaches `progress` as it comes. Blocks; for workers.
    static ShellResult run(const QString &command, const InstallerEngine::Progress &progress = {});

    // A command's output as a status line, redacted; `fallback` when it printed nothing.
    static QString statusText(const QString &output, const QString &fallback);
};
