/*
 * Saves the chat's lists under fixed preference keys and reads them back at start in a form the
 * rest of the chat can use. The class keeps no state between calls: everything passes through the
 * Preferences handed in. A restore decodes, tidies what it read and then stores the result through
 * the persist method for the same key. Sessions have two forms, database rows or one part per
 * session; with parts a changed list is stored during the restore, while with rows the caller is
 * told to write it.
 */
#include "chat/ChatStore.h"

#include "platform/StoredData.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

#include <algorithm>

using platform::Preferences;
using platform::StoredData;

// These names are where the stored data is found again, so changing one leaves whatever is stored
// under the old name unread.
const platform::PreferenceKey<QByteArray> ChatStore::sessionsKey{"quillmere.chat.sessions.v1", {}};
const platform::PreferenceKey<QString> ChatStore::selectedSessionKey{"quillmere.chat.selectedSession.v1", {}};
const platform::PreferenceKey<QByteArray> ChatStore::projectsKey{"quillmere.chat.projects.v1", {}};
const platform::PreferenceKey<QByteArray> ChatStore::projectMemoriesKey{"quillmere.chat.projectMemories.v1", {}};
const platform::PreferenceKey<QByteArray> ChatStore::savedNotesKey{"quillmere.chat.savedNotes.v1", {}};

bool ChatStore::persistChatSessions(Preferences &preferences, const QList<ChatSession> &sessions,
                                    const QList<ChatSession> &written)
{
    if (preferences.keepsRecordsInDatabase())
        return persistChatSessionRows(preferences, sessions, written);
    QHash<QString, const ChatSession *> before;
    if (preferences.keepsRecordsInDatabase()) {
        for (const ChatSession &session : written)
            before.insert(session.id, &session);
    }
    const auto coded = [](const ChatSession &session) {
        return QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact);
    };
    QList<Preferences::RecordPart> parts;
    parts.reserve(sessions.size());
    QSet<QString> seen;
    for (const ChatSession &session : sessions) {
        // Two sessions of one id (never written so, but read from a hand-edited list) stay two.
        QString part = session.id;
        // Lengthens the name until it is not yet in the set: three sessions with the id "a" become
        // the parts "a", "a+" and "a++". A session whose own id is "a+" is covered too, since the
        // check is against part names and not ids.
        while (seen.contains(part))
            part += QLatin1Char('+');
        seen.insert(part);
        const ChatSession *previous = before.value(session.id);
        if (previous && part == session.id && *previous == session)
            parts.append({part, {}, [session, coded] { return coded(session); }});
        else
            parts.append({part, coded(session), {}});
    }
    preferences.setRecordParts(QString::fromLatin1(sessionsKey.name), parts);
    return true;
}

void ChatStore::persistSelectedChatSession(Preferences &preferences, const QString &sessionID)
{
    preferences.set(selectedSessionKey, sessionID);
}

void ChatStore::persistChatProjects(Preferences &preferences, const QList<ChatProject> &projects)
{
    StoredData::writeList(preferences, projectsKey, projects);
}

void ChatStore::persistChatProjectMemories(Preferences &preferences, const QMap<QString, QStringList> &memories)
{
    // One member per map key, each holding an array of strings, which is the shape
    // restoreChatProjectMemories expects; an empty map is written as an empty object.
    QJsonObject object;
    for (auto it = memories.constBegin(); it != memories.constEnd(); ++it)
        object.insert(it.key(), QJsonArray::fromStringList(it.value()));
    StoredData::write(preferences, projectMemoriesKey, object);
}

void ChatStore::persistChatSavedNotes(Preferences &preferences, const QStringList &notes)
{
    StoredData::write(preferences, savedNotesKey, QJsonArray::fromStringList(notes));
}

bool ChatStore::removeContinuationPrompts(QList<ChatSession> &sessions)
{
    qsizetype removed = 0;
    for (ChatSession &session : sessions) {
        if (!session.isDeveloper())
            continue;
        // Only a message that is nothing but the prompt goes: blanks around it are ignored, while
        // one extra word keeps the message. Replies have another role and stay.
        removed += session.messages.removeIf([](const ChatMessage &message) {
            return message.role == QLatin1String("user")
                && message.text.trimmed() == ChatSession::developerContinuationPrompt;
        });
    }
    return removed > 0;
}

ChatStore::RestoredSessions ChatStore::restoreChatSessions(Preferences &preferences, QList<ChatSession> sessions)
{
    // Writing back what reads back the same would only rewrite megabytes at every start: the list
    // is stored again only when reading it changed something.
    bool unchanged = true;
    std::optional<QList<ChatSession>> stored = restoreChatSessionRows(preferences);
    // Noted now because the next step fills the list from the other form when there are no rows,
    // and the choice of who writes back depends on where the list came from.
    const bool rows = stored.has_value();
    if (!rows)
        stored = StoredData::readListInParts<ChatSession>(
            preferences, sessionsKey, [&unchanged](const QJsonValue &value, qsizetype *skipped) {
                std::optional<ChatSession> session = ChatSession::fromJson(value, skipped, &unchanged);
                // An element that gives no session counts as a change, and once the flag is false
                // no later good element can set it back.
                unchanged = unchanged && session.has_value();
                return session;
            });
    RestoredSessions restored;
    // With nothing stored, or an empty list, the sessions passed in are kept as they are.
    if (stored && !stored->isEmpty()) {
        // The call stands first on purpose: with the flag first, a false value would short-circuit
        // the expression and leave the prompts in the list.
        unchanged = !removeContinuationPrompts(*stored) && unchanged;
        // The comparison is strict, so sessions updated at the same time count as sorted and the
        // stable sort keeps their stored order. Times 5, 3, 3 pass untouched; 3, 5 is reordered
        // and marked as changed.
        const auto newerFirst = [](const ChatSession &a, const ChatSession &b) { return a.updatedAt > b.updatedAt; };
        if (!std::is_sorted(stored->cbegin(), stored->cend(), newerFirst)) {
            std::stable_sort(stored->begin(), stored->end(), newerFirst);
            unchanged = false;
        }
        sessions = std::move(*stored);
        if (!unchanged && rows)
            restored.rewrite = true;
        else if (!unchanged)
            persistChatSessions(preferences, sessions);
    }

    // Points into the list, so it may be used only in the branch that does not append; appending
    // can move the elements.
    const auto firstNormal = std::find_if(sessions.cbegin(), sessions.cend(),
                                          [](const ChatSession &session) { return session.isNormal(); });
    QString selected;
    if (firstNormal == sessions.cend()) {
        sessions.append(ChatSession::fresh(QStringLiteral("Main setup")));
        if (rows)
            restored.rewrite = true;
        else
            persistChatSessions(preferences, sessions);
        selected = sessions.constLast().id;
    } else {
        // The stored id counts only if a normal session still has it. An id that is gone, or
        // belongs to a session that is not normal, gives way to the first normal one, which in a
        // restored list is the most recently updated.
        const QString wanted = preferences.get(selectedSessionKey);
        const bool known = std::any_of(sessions.cbegin(), sessions.cend(), [&](const ChatSession &session) {
            return session.isNormal() && session.id == wanted;
        });
        selected = known ? wanted : firstNormal->id;
    }
    persistSelectedChatSession(preferences, selected);
    // The discussion shown first comes with its messages.
    for (ChatSession &session : sessions) {
        // The loop does not stop at the first match, so sessions sharing the selected id are all
        // filled.
        if (session.id != selected || session.messagesHeld)
            continue;
        // When the read fails the session stays marked as not holding its messages, so its empty
        // list is not mistaken for the real content.
        if (std::optional<QList<ChatMessage>> messages = readChatSessionMessages(preferences, session.id)) {
            session.messages = std::move(*messages);
            session.messagesHeld = true;
        }
    }
    restored.sessions = std::move(sessions);
    restored.selectedSessionID = selected;
    return restored;
}

std::optional<QList<ChatProject>> ChatStore::restoreChatProjects(Preferences &preferences)
{
    std::optional<QList<ChatProject>> projects = StoredData::readList<ChatProject>(preferences, projectsKey,
                                                                                   &ChatProject::fromJson);
    if (!projects)
        return std::nullopt;
    // Ascending by creation time; projects created at the same moment keep their stored order.
    std::stable_sort(projects->begin(), projects->end(), [](const ChatProject &a, const ChatProject &b) {
        return a.createdAt < b.createdAt;
    });
    // Stored again without checking for a change, unlike the sessions.
    persistChatProjects(preferences, *projects);
    return projects;
}

std::optional<QMap<QString, QStringList>> ChatStore::restoreChatProjectMemories(Preferences &preferences)
{
    // Holds the bytes as stored, needed below if something in them has to be left out.
    QByteArray bytes;
    const std::optional<QJsonObject> object = StoredData::readObject(preferences, projectMemoriesKey, &bytes);
    if (!object)
        return std::nullopt;
    // Counts what is dropped at both levels: a value that is no array here, and entries inside an
    // array through the pointer. From {"p1":["a"],"p2":7} the result keeps p1 and the count is 1.
    qsizetype skipped = 0;
    QMap<QString, QStringList> memories;
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        if (it.value().isArray())
            memories.insert(it.key(), platform::RecordCoding::strings(it.value().toArray(), &skipped));
        else
            ++skipped;
    }
    // Has to come before the write below, which replaces the value under this key with the
    // shortened map.
    if (skipped > 0)
        StoredData::keepUnreadable(preferences, QString::fromLatin1(projectMemoriesKey.name), bytes);
    persistChatProjectMemories(preferences, memories);
    return memories;
}

std::optional<QStringList> ChatStore::restoreChatSavedNotes(Preferences &preferences)
{
    QByteArray bytes;
    const std::optional<QJsonArray> array = StoredData::readArray(preferences, savedNotesKey, &bytes);
    if (!array)
        return std::nullopt;
    qsizetype skipped = 0;
    QStringList notes = platform::RecordCoding::strings(*array, &skipped);
    // The copy is made before the notes are stored again, for the same reason as with the project
    // memories. An empty stored array comes back as an empty list, not as none.
    if (skipped > 0)
        StoredData::keepUnreadable(preferences, QString::fromLatin1(savedNotesKey.name), bytes);
    persistChatSavedNotes(preferences, notes);
    return notes;
}
