/*
 * Restores and saves the task board in the preferences, choosing the key from the selected
 * profile. A restore first derives an identity from the profile's state and configuration paths,
 * then reads the board under that identity's key, or under the shared unselected key when there is
 * none, fits it to the five default columns and writes the result back. The identity it returns
 * has to be handed to later saves, so that a board goes back to the key it came from. A stored
 * value that exists but cannot be read yields empty default columns and skips the write-back.
 */
#include "board/KanbanBoardStore.h"

#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/StoredData.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>

#include <algorithm>

using platform::StoredData;

const platform::PreferenceKey<QByteArray> KanbanBoardStore::legacyBoardKey{"quillmere.kanban.board.v1", {}};
// Shares the prefix of the profile keys but cannot collide with one, since their suffix is 24
// hexadecimal digits and "unselected" is not.
const platform::PreferenceKey<QByteArray> KanbanBoardStore::unselectedBoardKey{"quillmere.kanban.board.v2.unselected", {}};
const QString KanbanBoardStore::noProfileStatus =
    QStringLiteral("Select one OpenClaw profile to load its Quillmere Board. Until then, tasks are stored on a board of "
                   "their own, shown whenever no single profile is selected.");

std::optional<KanbanStorageIdentity> KanbanBoardStore::kanbanStorageIdentity(const QString &home,
                                                                             const platform::Environment &environment)
{
    QString state;
    QString config;
    // A MaintenanceError while the two paths are worked out counts as having no single profile, so
    // callers fall back to the unselected board instead of failing.
    try {
        state = OpenClawRuntimeInstallation::canonicalPath(OpenClawRuntimeInstallation::selectedState(home, environment));
        config = OpenClawRuntimeInstallation::canonicalPath(
            OpenClawRuntimeInstallation::selectedConfig(home, environment));
    } catch (const MaintenanceError &) {
        return std::nullopt;
    }
    // The newline keeps the two paths apart: without it, "/a/b" with "/c" would hash the same as
    // "/a" with "/b/c". The first 12 digest bytes become 24 hexadecimal digits. A change to this
    // recipe would give every profile a new key and leave its stored board behind.
    const QByteArray digest = QCryptographicHash::hash((state + QLatin1Char('\n') + config).toUtf8(),
                                                       QCryptographicHash::Sha256);
    // Both sides of the comparison are canonical paths, so a default folder reached through a link
    // still counts as the default profile.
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
    // Only a pointer to the characters is handed over, so callers keep the array in a variable
    // that lives at least as long as the key.
    return {name.constData(), {}};
}

// The stored board merged into the five columns; none when the stored value is unreadable (its
// bytes are kept aside by the reader, and the value is not overwritten now).
std::optional<QList<KanbanColumn>> readBoard(platform::Preferences &preferences, const platform::PreferenceKey<QByteArray> &key)
{
    const std::optional<QList<KanbanColumn>> stored =
        StoredData::readList<KanbanColumn>(preferences, key, &KanbanColumn::fromJson);
    // An empty result can mean an absent value or an unreadable one; the key's presence tells them
    // apart. An absent value goes on to the empty defaults.
    if (!stored && preferences.contains(QString::fromLatin1(key.name)))
        return std::nullopt;
    // The defaults fix the number and order of the columns. A stored column replaces the default
    // with the same id as a whole, title and icon included; the first match wins, and stored
    // columns with other ids are not carried over.
    QList<KanbanColumn> columns = KanbanColumn::defaults();
    if (stored) {
        for (KanbanColumn &column : columns) {
            const auto match = std::find_if(stored->cbegin(), stored->cend(),
                                            [&](const KanbanColumn &candidate) { return candidate.id == column.id; });
            if (match != stored->cend())
                column = *match;
        }
    }
    return columns;
}

} // namespace

void KanbanBoardStore::persistKanbanBoard(platform::Preferences &preferences,
                                          const std::optional<KanbanStorageIdentity> &identity,
                                          const QList<KanbanColumn> &columns)
{
    if (!identity) {
        StoredData::writeList(preferences, unselectedBoardKey, columns);
        return;
    }
    const QByteArray name = storageKey(*identity).toLatin1();
    StoredData::writeList(preferences, boardKeyFor(name), columns);
}

KanbanBoardStore::Restored KanbanBoardStore::restoreKanbanBoard(platform::Preferences &preferences,
                                                                const QString &home,
                                                                const platform::Environment &environment)
{
    const std::optional<KanbanStorageIdentity> identity = kanbanStorageIdentity(home, environment);
    if (!identity) {
        const std::optional<QList<KanbanColumn>> columns = readBoard(preferences, unselectedBoardKey);
        // Returns before the write below, so the empty defaults do not replace a value that could
        // not be read.
        if (!columns)
            return {KanbanColumn::defaults(), std::nullopt, noProfileStatus};
        persistKanbanBoard(preferences, std::nullopt, *columns);
        return {*columns, std::nullopt, noProfileStatus};
    }

    const QByteArray name = storageKey(*identity).toLatin1();
    const platform::PreferenceKey<QByteArray> key = boardKeyFor(name);
    // Must come before the board is read below, which then finds the copied bytes under the
    // profile's own key. Once that key exists the copy is not repeated, so later edits are not
    // overwritten by the legacy board.
    if (!preferences.contains(QString::fromLatin1(name)) && identity->isDefaultProfile) {
        if (const std::optional<QByteArray> legacy = StoredData::read(preferences, legacyBoardKey))
            StoredData::write(preferences, key, *legacy);
    }

    // Tasks made while no single profile was selected stay on their own board; the user is told
    // where they are rather than seeing them vanish.
    std::optional<QString> status;
    if (preferences.contains(QString::fromLatin1(unselectedBoardKey.name))) {
        const std::optional<QList<KanbanColumn>> unselected = readBoard(preferences, unselectedBoardKey);
        // An unreadable unselected board counts as zero tasks and gives no status. One card reads
        // "1 task added ... is stored", three read "3 tasks added ... are stored".
        if (const qsizetype count = unselected ? KanbanColumn::kanbanCards(*unselected).size() : 0; count > 0)
            status = QString::number(count)
                     + (count == 1 ? QStringLiteral(" task added while no single OpenClaw profile was selected is stored on a "
                                                    "board of its own")
                                   : QStringLiteral(" tasks added while no single OpenClaw profile was selected are stored on a "
                                                    "board of their own"))
                     + QStringLiteral(", shown whenever no single profile is selected.");
    }

    const std::optional<QList<KanbanColumn>> columns = readBoard(preferences, key);
    if (!columns) // unreadable: kept aside, not overwritten now
        return {KanbanColumn::defaults(), identity, status};
    persistKanbanBoard(preferences, identity, *columns);
    return {*columns, identity, status};
}
