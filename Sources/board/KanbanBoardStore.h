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

// The task board in the preferences, one board per OpenClaw profile.
//
// The board is written only under the identity it was restored from: when the selected profile
// changes while the application runs, the board on screen is still the old profile's, and storing
// it under the new identity would replace the new profile's own board.
class KanbanBoardStore
{
public:
    KanbanBoardStore() = delete;

    static const platform::PreferenceKey<QByteArray> legacyBoardKey;
    static const QString noProfileStatus;

    // None when no single OpenClaw profile is selected. Reads the environment and the file system.
    static std::optional<KanbanStorageIdentity> kanbanStorageIdentity(const QString &home,
                                                                      const platform::Environment &environment);
    static QString storageKey(const KanbanStorageIdentity &identity); // "quillmere.kanban.board.v2.<suffix>"

    struct Restored
    {
        QList<KanbanColumn> columns;
        std::optional<KanbanStorageIdentity> identity; // where later stores go; none: nowhere
        std::optional<QString> status;                 // a status to show; none: leave it
    };
    // The five columns in board order, each the stored one with that id or the default; the
    // normalised board is written back. The legacy single-profile board is taken over once, and
    // only by the default profile.
    static Restored restoreKanbanBoard(platform::Preferences &preferences, const QString &home,
                                       const platform::Environment &environment);
    // Stores the board under the identity it was restored from; nothing without one.
    static void persistKanbanBoard(platform::Preferences &preferences,
                                   const std::optional<KanbanStorageIdentity> &identity,
                                   const QList<KanbanColumn> &columns);
};
