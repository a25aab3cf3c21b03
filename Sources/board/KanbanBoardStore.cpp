#include "board/KanbanBoardStore.h"

#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/StoredData.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>

#include <algorithm>

using platform::StoredData;

const platform::PreferenceKey<QByteArray> KanbanBoardStore::legacyBoardKey{"quillmere.kanban.board.v1", {}};
const QString KanbanBoardStore::noProfileStatus =
    QStringLiteral("Select one OpenClaw profile to load its Quillmere Board.");

std::optional<KanbanStorageIdentity> KanbanBoardStore::kanbanStorageIdentity(const QString &home,
                                                                             const platform::Environment &environment)
{
    QString state;
    QString config;
    try {
        state = OpenClawRuntimeInstallation::canonicalPath(OpenClawRuntimeInstallation::selectedState(home, environment));
        config = OpenClawRuntimeInstallation::canonicalPath(
            OpenClawRuntimeInstallation::selectedConfig(home, environment));
    } catch (const MaintenanceError &) {
        return std::nullopt;
    }
    const QByteArray digest = QCryptographicHash::hash((state + QLatin1Char('\n') + config).toUtf8(),
                                                       QCryptographicHash::Sha256);
    const QString defaultState = OpenClawRuntimeInstallation::canonicalPath(QDir(home).filePath(QStringLiteral(".openclaw")));
    return KanbanStorageIdentity{QString::fromLatin1(digest.first(12).toHex()), state == defaultState};
}

QString KanbanBoardStore::storageKey(const KanbanStorageIdentity &identity)
{
    return QStringLiteral("quillmere.kanban.board.v2.") + identity.keySuffix;
}

namespace {

platform::PreferenceKey<QByteArray> boardKeyFor(const QByteArray &name)
{
    return {name.constData(), {}};
}

} // namespace

void KanbanBoardStore::persistKanbanBoard(platform::Preferences &preferences,
                                          const std::optional<KanbanStorageIdentity> &identity,
                                          const QList<KanbanColumn> &columns)
{
    if (!identity)
        return;
    const QByteArray name = storageKey(*identity).toLatin1();
    StoredData::writeList(preferences, boardKeyFor(name), columns);
}

KanbanBoardStore::Restored KanbanBoardStore::restoreKanbanBoard(platform::Preferences &preferences,
                                                                const QString &home,
                                                                const platform::Environment &environment)
{
    const std::optional<KanbanStorageIdentity> identity = kanbanStorageIdentity(home, environment);
    if (!identity)
        return {KanbanColumn::defaults(), std::nullopt, noProfileStatus};

    const QByteArray name = storageKey(*identity).toLatin1();
    const platform::PreferenceKey<QByteArray> key = boardKeyFor(name);
    if (!preferences.contains(QString::fromLatin1(name)) && identity->isDefaultProfile) {
        if (const std::optional<QByteArray> legacy = StoredData::read(preferences, legacyBoardKey))
            StoredData::write(preferences, key, *legacy);
    }

    const std::optional<QList<KanbanColumn>> stored =
        StoredData::readList<KanbanColumn>(preferences, key, &KanbanColumn::fromJson);
    if (!stored && preferences.contains(QString::fromLatin1(name))) // unreadable: kept aside, not overwritten now
        return {KanbanColumn::defaults(), identity, std::nullopt};

    QList<KanbanColumn> columns = KanbanColumn::defaults();
    if (stored) {
        for (KanbanColumn &column : columns) {
            const auto match = std::find_if(stored->cbegin(), stored->cend(),
                                            [&](const KanbanColumn &candidate) { return candidate.id == column.id; });
            if (match != stored->cend())
                column = *match;
        }
    }
    persistKanbanBoard(preferences, identity, columns);
    return {std::move(columns), identity, std::nullopt};
}
