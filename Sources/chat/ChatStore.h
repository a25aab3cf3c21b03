#pragma once

#include "chat/ChatProject.h"
#include "chat/ChatSession.h"
#include "platform/Preferences.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <optional>

// The conversation store: sessions, the selected session, projects, project memories and saved
// notes, each written at every change (the sessions one by one) and read back once at start. Runs on the thread that
// owns the conversation state (the main thread).
//
// A restore reads element by element: a session, message, project or note that cannot be read is
// left out and the rest kept, and the stored bytes are copied aside first (StoredData), so the next
// write cannot lose them.
class ChatStore
{
public:
    ChatStore() = delete;

    static const platform::PreferenceKey<QByteArray> sessionsKey;
    static const platform::PreferenceKey<QString> selectedSessionKey;
    static const platform::PreferenceKey<QByteArray> projectsKey;
    static const platform::PreferenceKey<QByteArray> projectMemoriesKey;
    static const platform::PreferenceKey<QByteArray> savedNotesKey;

    // Where records are in a database, a discussion a row without its messages and a message a row
    // (see platform::RecordElements): compared with `written` (the list as this caller last wrote
    // it), a discussion's changed fields, its place, and the messages from the first that changed
    // are written, so a new message is one small write; a discussion held without its messages is
    // never written with them. Elsewhere the list whole, each discussion a part. False when the
    // database did not take it (nothing of it is then written: write it again against an empty
    // `written`).
    static bool persistChatSessions(platform::Preferences &preferences, const QList<ChatSession> &sessions,
                                    const QList<ChatSession> &written = {});
    // The database form of persistChatSessions.
    static bool persistChatSessionRows(platform::Preferences &preferences, const QList<ChatSession> &sessions,
                                       const QList<ChatSession> &written);
    // A discussion's messages, read from the database on the caller's thread (a worker); none when
    // they could not be read.
    static std::optional<QList<ChatMessage>> readChatSessionMessages(platform::Preferences &preferences,
                                                                     const QString &sessionID);
    // Where the history is in a database: the discussions without their messages but the developer
    // workspace's, read as restoreChatSessions reads them; none where it is not kept so.
    static std::optional<QList<ChatSession>> restoreChatSessionRows(platform::Preferences &preferences);
    // How the stored list of discussions is cut into discussions and messages.
    static platform::RecordElementForm chatSessionForm();
    static void persistSelectedChatSession(platform::Preferences &preferences, const QString &sessionID);
    static void persistChatProjects(platform::Preferences &preferences, const QList<ChatProject> &projects);
    static void persistChatProjectMemories(platform::Preferences &preferences,
                                           const QMap<QString, QStringList> &memories);
    static void persistChatSavedNotes(platform::Preferences &preferences, const QStringList &notes);

    struct RestoredSessions
    {
        QList<ChatSession> sessions;
        QString selectedSessionID; // already stored
        // Where the history is in a database: reading it changed something that is to be written
        // back (by the caller's writer, against nothing written).
        bool rewrite = false;
    };
    // The sessions to show, given the ones the state holds before the restore (its one fresh "Main
    // setup"): the stored ones, developer sessions cleared of the continuation prompt, newest first;
    // a new "Main setup" appended when no normal session is left; the selection restored or moved to
    // the first normal session. Writes the list back when reading it changed anything (a default
    // filled in, an unknown key or a damaged element dropped, a message masked, the order), and the
    // selection always. The state restores projects and
    // memories just before.
    // Where the history is in a database the discussions come without their messages but for the
    // selected one and the developer workspace's, and the list is not written back here (`rewrite`).
    static RestoredSessions restoreChatSessions(platform::Preferences &preferences, QList<ChatSession> sessions);

    // Each none when nothing readable is stored (the state keeps its value); otherwise the value,
    // already written back. Projects come oldest first.
    static std::optional<QList<ChatProject>> restoreChatProjects(platform::Preferences &preferences);
    static std::optional<QMap<QString, QStringList>> restoreChatProjectMemories(platform::Preferences &preferences);
    static std::optional<QStringList> restoreChatSavedNotes(platform::Preferences &preferences);

    // The developer sessions without the user messages that only repeat the continuation prompt;
    // whether any was there.
    static bool removeContinuationPrompts(QList<ChatSession> &sessions);
};
