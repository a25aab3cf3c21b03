#pragma once

#include "engine/OpenClawRuntimeInstallation.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

// Says, across restarts, that the native update of one runtime to `target` has installed the
// package, and which verified recovery archive was taken before it. Trusted only while it still
// describes the installed runtime and the archive is byte for byte the one recorded; anything
// doubtful reads as no checkpoint. One file per runtime in the runtime-backups folder, named by a
// digest of the runtime's package, Node, state and configuration.
//
// Every operation blocks on file input and output; `load` re-hashes the whole archive.
struct OpenClawUpdateCheckpoint
{
    QString package; // the runtime's locations, links resolved
    QString node;
    QString state;
    QString config;
    QString target;  // the OpenClaw version the update installed
    QString archive; // the verified recovery archive, links resolved
    quint64 archiveSize = 0;
    double archiveModified = 0; // seconds since 2001-01-01 UTC, with fraction
    QString archiveSHA256;      // 64 lower-case hex characters

    // The earlier single-file layout, "pending-update.json": the same record without the digest.
    struct LegacyCheckpointV1
    {
        QString package, node, state, config, target, archive;
        quint64 archiveSize = 0;
        double archiveModified = 0;
    };

    // The runtime's valid checkpoint, or none. Migrates a valid legacy checkpoint of this runtime
    // into its own file, all or nothing. Never fails.
    static std::optional<OpenClawUpdateCheckpoint> load(const QString &home,
                                                        const OpenClawRuntimeInstallation &runtime);
    // Records that `target` is installed and `archive` is its verified backup; removes a legacy
    // checkpoint of this runtime. Throws MaintenanceError.
    static void save(const QString &home, const OpenClawRuntimeInstallation &runtime, const QString &target,
                     const QString &archive);
    // Deletes the runtime's checkpoint and a legacy one of this runtime. Throws MaintenanceError.
    static void remove(const QString &home, const OpenClawRuntimeInstallation &runtime);

    static QString location(const QString &home, const OpenClawRuntimeInstallation &runtime);
    static QString legacyLocation(const QString &home);

    QJsonObject toJson() const;
    static std::optional<OpenClawUpdateCheckpoint> fromJson(const QByteArray &bytes);
    static std::optional<LegacyCheckpointV1> legacyFromJson(const QByteArray &bytes);

    friend bool operator==(const OpenClawUpdateCheckpoint &, const OpenClawUpdateCheckpoint &) = default;

private:
    static std::optional<OpenClawUpdateCheckpoint> loadCurrent(const QString &path, const QString &home,
                                                               const OpenClawRuntimeInstallation &runtime);
    static std::optional<OpenClawUpdateCheckpoint> migrateLegacy(const QString &home,
                                                                 const OpenClawRuntimeInstallation &runtime);
    template <typename Record>
    static bool matchesIdentity(const Record &record, const OpenClawRuntimeInstallation &runtime);
    static bool legacyData(const QByteArray &bytes, const OpenClawRuntimeInstallation &runtime);
    static std::optional<QString> validatedArchiveDigest(const QString &home, const QString &archive, quint64 size,
                                                         double modified);
};
