#pragma once

#include "engine/OpenClawRuntimeInstallation.h"

#include <QtCore/QString>

// One prepared plugin review: the Terminal command file, the status file it rewrites, and the one
// status text that means the review succeeded.
struct OpenClawPluginReviewSession
{
    QString commandPath;    // …/plugin-review/review-<id>.command, mode 0700
    QString statusPath;     // …/plugin-review/review-<id>.status, mode 0600
    QString successReceipt; // "success:" and a fresh upper-case UUID

    friend bool operator==(const OpenClawPluginReviewSession &, const OpenClawPluginReviewSession &) = default;
};

// The plugin permission review in a terminal. Only the user accepts or declines a plugin's new
// capabilities, in OpenClaw's own interactive prompt; the application writes a zsh script that
// checks the installed version is still the one reviewed, stops the selected gateway, runs the
// interactive repair, restores the gateway and reports the outcome in the status file.
class OpenClawPluginReview
{
public:
    // The oldest release whose repair runs the interactive review.
    static inline const QString minimumVersion = QStringLiteral("2026.8.1");

    // Makes the private folder, the status file ("prepared") and the command file. Throws
    // MaintenanceError when the runtime is too old or has no version (nothing is written then) or
    // when a file cannot be made (what was written stays). Blocking.
    static OpenClawPluginReviewSession prepare(const QString &home, const OpenClawRuntimeInstallation &runtime);

    // The whole script, 90 lines without a final newline. Pure.
    static QString script(const OpenClawRuntimeInstallation &runtime, const QString &expectedVersion,
                          const QString &statusPath, const QString &successReceipt);

    // The shell command line that opens the command file in a terminal: Terminal on macOS, the
    // first terminal emulator found on PATH elsewhere; none when this system has none.
    static std::optional<QString> terminalCommand(const QString &commandPath);
};
