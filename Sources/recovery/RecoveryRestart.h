#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class InstallerEngine;
class RecoveryService;
struct RecoveryPoint;

// Putting a recovery point back and restarting the gateway on it, as one maintenance operation:
// under the process-wide maintenance lock, tried once, so that an update or repair never sees its
// configuration swapped half-way. Blocks for the restore and the restart (up to 90 seconds); call
// it from a worker.
class RecoveryRestart
{
public:
    struct Outcome
    {
        QString status;              // the one line the recovery status shows
        bool restored = false;       // the point's files were put back
        QStringList preferenceKeys;  // the preferences the point put back; the caller applies them
    };

    static constexpr const char *lockHeldStatus =
        "Restore failed: Another OpenClaw maintenance operation is running. No file was changed.";

    static Outcome run(RecoveryService &service, const RecoveryPoint &point, const InstallerEngine &engine);
};
