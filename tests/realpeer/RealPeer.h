#pragma once

#include "platform/ChildProcess.h"
#include "platform/Environment.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <optional>

// The real OpenClaw command line and the Node it runs on, as scripts/install-openclaw-peer.sh
// installs them into a cache folder outside the checkout, and the environment every real-peer run
// gets: a temporary HOME, CI=true, OPENCLAW_NO_AUTO_UPDATE=1, DO_NOT_TRACK=1, Node and OpenClaw
// first on PATH, and nothing of the developer's own OpenClaw or XDG settings.
class RealPeer
{
public:
    // The pinned versions; scripts/install-openclaw-peer.sh installs the same.
    static constexpr const char *nodeVersion = "26.10.0";
    static constexpr const char *openclawVersion = "2026.9.6";
    // The older release installed beside it, for the approvals migration that runs with its importer.
    static constexpr const char *migrationOpenclawVersion = "2026.8.1";

    // Commands of the real tool can take a while on a busy machine.
    static constexpr std::chrono::milliseconds defaultTimeout = std::chrono::minutes(3);

    // $QUILLMERE_PEER_CACHE, else ~/.cache/quillmere-peer of the home this program started with.
    static QString cacheDirectory();
    // Empty when the cache holds the pinned versions; otherwise what is wrong and what to run.
    static QString missingReason();

    static QString nodeBinary();          // <cache>/node/node_modules/node-<os>-<arch>/bin/node
    static QString nodeBinDirectory();    // the folder of nodeBinary()
    static QString openclawPrefix();      // <cache>/openclaw, npm's global prefix
    static QString openclawPackage();     // <prefix>/lib/node_modules/openclaw
    static QString openclawBinDirectory(); // <prefix>/bin
    static QString openclawCommand();     // <prefix>/bin/openclaw
    // <cache>/openclaw-<migrationOpenclawVersion>/lib/node_modules/openclaw
    static QString migrationOpenclawPackage();

    // What the isolation changes in an environment: a value to set, or none to remove.
    struct Change
    {
        QString name;
        std::optional<QString> value;
    };
    static QList<Change> isolationChanges(const QString &home, const platform::Environment &base);
    // This process's environment with the isolation applied.
    static platform::Environment isolatedEnvironment(const QString &home);

    // A loopback port nothing listens on at the moment: the system's choice for a socket bound to 0.
    // 0 when none could be had.
    static int freeLoopbackPort();

    // Runs a program (absolute path) with the isolated environment for `home`.
    static platform::ChildProcess::Collected run(const QString &program, const QStringList &arguments,
                                                 const QString &home,
                                                 std::chrono::milliseconds timeout = defaultTimeout);
    // Runs the real `openclaw` (Node and the package's entry point, no shell) with the isolated
    // environment for `home`; for setting up profiles (`config set`, `agents add`) and checks.
    static platform::ChildProcess::Collected openclaw(const QStringList &arguments, const QString &home,
                                                      std::chrono::milliseconds timeout = defaultTimeout);

    // What a run printed, its output then its errors, for failure messages.
    static QString printed(const platform::ChildProcess::Collected &collected)
    {
        return platform::ChildProcess::decode(collected.output) + platform::ChildProcess::decode(collected.errors);
    }
};
