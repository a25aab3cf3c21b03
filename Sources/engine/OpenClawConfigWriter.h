#pragma once

#include "engine/StepResult.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QString>

#include <functional>
#include <optional>

// The one way the application rewrites OpenClaw's configuration files (`openclaw.json`, an agent's
// `auth-profiles.json`, the profile's `.env`): under one process-wide lock and the OpenClaw tool's
// own lock on the file (OpenClawFileLock; waited for while the tool writes), the file is read
// again just before the change, the caller edits only its own paths, and the whole document is
// replaced atomically with mode 0600 set before a byte is written. Just before the replacement the
// file must still be the one read, with the same bytes; when somebody changed it meanwhile, it is
// read again and the edit made anew (a few times at most, then nothing is changed). Keys the
// caller does not touch, known to us or not, survive. A JSON file that is not an object is never
// rewritten. An edit function may therefore run more than once for one call.
//
// Paths are resolved by the caller on every call (the selected profile can change between calls).
class OpenClawConfigWriter
{
public:
    OpenClawConfigWriter() = delete;

    enum class WhenMissing {
        Refuse,     // a missing file is an error; nothing is created
        StartEmpty, // a missing file starts as an empty document and is created
    };

    enum class Outcome {
        Written,     // the new document replaced the file
        Kept,        // the edit chose not to write; the file is as it was
        Missing,     // no file, and WhenMissing::Refuse
        Unreadable,  // the file is there but could not be read; left alone
        NotAnObject, // not strict JSON, or its top level is not an object; left alone byte for byte
        WriteFailed, // the tool kept its lock, or replacing failed; the old file is still in place
    };

    // The texts a writer refuses or fails with, each saying what was not changed.
    struct Messages
    {
        QString missing;
        QString unreadable; // when empty, `invalid` is used: either way nothing was changed
        QString invalid;
        QString writeFailurePrefix; // followed by the error's description
    };

    struct Result
    {
        Outcome outcome = Outcome::Kept;
        QString error; // the description for Unreadable and WriteFailed
        // The bytes read before the change, for callers that put them back; none when there was no file.
        std::optional<QByteArray> previous;

        bool succeeded() const { return outcome == Outcome::Written || outcome == Outcome::Kept; }
        // The "FAIL" step for a refusal or failure, in the caller's words; none after success, so
        // that the caller gives its own success text.
        std::optional<StepResult> failure(const Messages &messages) const;
    };

    enum class Change { Write, Keep };
    // Edits the parsed document in place. Keep leaves the file untouched (Outcome::Kept).
    using JsonEdit = std::function<Change(QJsonObject &document)>;
    // Gives the new content for the current one (none: the file is missing and StartEmpty was
    // asked for), or none to leave the file untouched.
    using BytesEdit = std::function<std::optional<QByteArray>(const std::optional<QByteArray> &current)>;

    // No configuration file comes near this; a larger one is refused as unreadable, not loaded.
    static constexpr qint64 largestFile = 32 * 1024 * 1024;

    // Read-modify-write of a JSON document whose top level is an object. Written pretty-printed
    // with the keys sorted at every level.
    static Result updateJson(const QString &path, WhenMissing whenMissing, const JsonEdit &edit);

    // Read-modify-write of any other configuration file (the `.env` lines), or a plain replacement
    // of a file's bytes (restoring what an earlier Result kept in `previous`).
    static Result updateBytes(const QString &path, WhenMissing whenMissing, const BytesEdit &edit);

    // Strict JSON with an object at the top; none for anything else (comments, trailing commas,
    // an array, a scalar, garbage after the document).
    static std::optional<QJsonObject> parseObject(const QByteArray &bytes);
    // The whole document, indented, keys sorted at every level.
    static QByteArray serialize(const QJsonObject &document);

    // The process-wide configuration lock that every read-modify-write above holds. It is
    // recursive, so that a caller that changes several files as one step (a credential written to
    // the configuration, the agent's store and the `.env`) may hold it across all of them. An edit
    // function runs with the lock held and must not wait for another thread that takes it.
    static QRecursiveMutex &lock();
};
