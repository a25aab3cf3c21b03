#pragma once

#include "board/KanbanColumn.h"
#include "platform/Environment.h"
#include "platform/Preferences.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// Which OpenClaw profile a board belongs to: a short digest of its state folder and configuration
// file (links and "."/".." resolved, so one place reached two ways is one board).
struct KanbanStorageIdentity
{
    QString keySuffix;             // 24 lower-case hexadecimal digits
    bool isDefaultProfile = false; // the state folder is ~/.openclaw
    friend bool operator==(const KanbanStorageIdentity &, const KanbanStorageIdentity &) = default;
};

// The task board in the preferences, one board per OpenClaw profile, and one more for the times
// when no single profile is selected, so that no card the user makes is kept in memory only.
//
// The board is written only under the identity it was restored from: when the selected profile
// changes while the application runs, the board on screen is still the old profile's, and storing
// it under the new identity would replace the new profile's own board.
class KanbanBoardStore
{
public:
    KanbanBoardStore() = delete;

    static const platform::PreferenceKey<QByteArray> legacyBoardKey;
    // The board shown and stored while no single profile is selected.
    static const platform::PreferenceKey<QByteArray> unselectedBoardKey;
    static const QString noProfileStatus;

    // None when no single OpenClaw profile is selected. Reads the environment and the file system.
    static std::optional<KanbanStorageIdentity> kanbanStorageIdentity(const QString &home,
                                                                      const platform::Environment &environment);
    static QString storageKey(const KanbanStorageIdentity &identity); // "quillmere.kanban.board.v2.<suffix>"

    struct Restored
    {
        QList<KanbanColumn> columns;
        std::optional<KanbanStorageIdentity> identity; // where later stores go; none: the board of no profile
        std::optional<QString> status;                 // a status to show; none: leave it
    };
    // The five columns in board order, each the stored one with that id or the default; the
    // normalised board is written back. The legacy single-profile board is taken over once, and
    // only by the default profile. Without a single profile, the board of no profile.
    static Restored restoreKanbanBoard(platform::Preferences &preferences, const QString &home,
                                       const platform::Environment &environment);
    // Stores the board under the identity it was restored from; without one, as the board of no profile.
    static void persistKanbanBoard(platform::Preferences &preferences,
                                   const std::optional<KanbanStorageIdentity> &identity,
                                   const QList<KanbanColumn> &columns);
};
