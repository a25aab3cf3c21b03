#pragma once

#include "platform/Environment.h"
#include "platform/Preferences.h"
#include "recovery/RecoveryPoint.h"
#include "recovery/SupportReportSnapshot.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>

// The store of recovery points: taken before every risky operation, listed newest first (also from
// the older store inside OpenClaw's state folder, read only), and restored all or nothing into the
// profile they were taken from. Also writes the support report.
//
// The preferences copy holds only the keys the caller declares as preferences, never the stored
// records that share the settings domain (chats, notes, projects, usage, receipts, the board):
// putting a point back must not lose what the user made since.
//
// Every operation blocks on file input and output; failures throw MaintenanceError with the file
// system's words.
class RecoveryService
{
public:
    // Replaceable so that a restore and its rollback can be driven with failing operations. Each
    // throws MaintenanceError on failure.
    struct FileOperations
    {
        std::function<void(const QString &from, const QString &to)> copyItem;
        std::function<void(const QString &from, const QString &to)> moveItem;
        std::function<void(const QString &path)> removeItem;

        // The file system's copy (the new file is 0600 from its first byte), rename and unlink.
        static FileOperations fileSystem();
    };

    // `preferenceKeys`: the preference keys (not records) that a point keeps and puts back.
    // `preferences`: the settings domain; the application's own when null.
    RecoveryService(QString homeDirectory, QStringList preferenceKeys = {},
                    platform::Preferences *preferences = nullptr,
                    FileOperations operations = FileOperations::fileSystem());

    // The points' folder, "config-snapshots" in the application's data folder of `home`.
    static QString storeFolder(const QString &home);
    static constexpr const char *legacyStoreFolder = ".openclaw/quillmere-recovery";

    // Of the selected OpenClaw profile; its resolution errors pass on before anything is written.
    RecoveryPoint createSnapshot(const QString &reason,
                                 const platform::Environment &environment = platform::currentEnvironment());
    // Of the given state folder and configuration file. A failure leaves no folder behind.
    RecoveryPoint createSnapshot(const QString &reason, const QString &state, const QString &config);

    // Every readable point of both stores, newest first (stable: the current store's first on equal
    // times). Points dated after `now` are left out. Never fails.
    QList<RecoveryPoint> listSnapshots(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    // What a restore put back: the files exchanged and the preference keys applied.
    struct Restored
    {
        QStringList files;
        QStringList preferenceKeys;
    };
    Restored restore(const RecoveryPoint &point,
                     const platform::Environment &environment = platform::currentEnvironment());

    // Writes "Quillmere-Support-<local yyyyMMdd-HHmmss>.txt" (mode 0600) into Downloads: versions,
    // the runtime's health and issues, the non-empty logs and the selected configuration, every
    // secret masked. Returns its path. Fails only when the folder or the file cannot be written.
    QString createSupportReport(const SupportReportSnapshot &snapshot, const QString &appVersion,
                                const QString &appBuild, const QStringList &logs,
                                const platform::Environment &environment = platform::currentEnvironment(),
                                const QDateTime &now = QDateTime::currentDateTime());

    const QString &homeDirectory() const { return m_home; }

private:
    QString storePath() const;
    platform::Preferences &preferences() const;
    // The declared keys that are set now, as an XML property list; none when no key is set.
    std::optional<QByteArray> preferencesCopy() const;
    // A preferences copy, XML or binary, of the declared keys or of a whole domain.
    QVariantMap readPreferences(const QString &copyPath) const;
    // Sets the declared keys found in `values`; returns them.
    QStringList applyPreferences(const QVariantMap &values) const;

    QString m_home;
    QStringList m_preferenceKeys;
    platform::Preferences *m_preferences;
    FileOperations m_operations;
};
