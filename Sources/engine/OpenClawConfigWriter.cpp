#include "engine/OpenClawConfigWriter.h"

#include "engine/OpenClawFileLock.h"
#include "platform/FileSystem.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QMutexLocker>

using platform::FileSystem;

namespace {

struct FileContents
{
    enum class State { Present, Missing, Unreadable } state = State::Missing;
    QByteArray bytes;
    QString error;
    FileSystem::Identity identity;

    // Still the same file with the same bytes (or still no file).
    bool isCurrent(const QString &path) const;
};

FileContents readWhole(const QString &path)
{
    FileContents contents;
    if (!FileSystem::linkStatus(path))
        return contents;
    // A dangling link, a folder, a FIFO or a file we may not read is somebody's data: never "missing".
    contents.state = FileContents::State::Unreadable;
    QString error;
    const std::optional<QByteArray> bytes =
        FileSystem::readRegularFile(path, OpenClawConfigWriter::largestFile, &error, &contents.identity);
    if (!bytes) {
        contents.error = QFileInfo(path).isDir() ? path + QStringLiteral(": Is a directory") : error;
        return contents;
    }
    contents.bytes = *bytes;
    contents.state = FileContents::State::Present;
    return contents;
}

bool FileContents::isCurrent(const QString &path) const
{
    if (state == State::Missing)
        return !FileSystem::linkStatus(path);
    FileSystem::Identity now;
    const auto bytesNow = FileSystem::readRegularFile(path, OpenClawConfigWriter::largestFile, nullptr, &now);
    return bytesNow && now == identity && *bytesNow == bytes;
}

// How often a file that changes under a write is read again and the edit applied anew.
constexpr int attemptsWhileChanging = 3;

// The tool's locks this process holds, by lock file, with how many writes hold each: a caller
// holding the configuration lock may write the same file again from inside another write.
// Guarded by the configuration lock.
QHash<QString, int> &heldToolLocks()
{
    static QHash<QString, int> held;
    return held;
}

// Holds the tool's own lock on one file for one write (or joins this process's hold on it).
class ToolLockHold
{
public:
    explicit ToolLockHold(const QString &path)
        : m_lockPath(OpenClawFileLock::lockPathFor(path))
    {
    }
    ~ToolLockHold()
    {
        if (m_joined && --heldToolLocks()[m_lockPath] == 0)
            heldToolLocks().remove(m_lockPath);
    }

    // False with `error` when the tool keeps it, or it cannot be made.
    bool take(const QString &path, OpenClawConfigWriter::WhenMissing whenMissing, QString *error)
    {
        if (heldToolLocks().contains(m_lockPath)) {
            ++heldToolLocks()[m_lockPath];
            m_joined = true;
            return true;
        }
        // The lock lives in the file's folder. Without the folder there is nothing to guard unless
        // this write creates the file, and then the folder is made first, as the tool makes it.
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo(folder).isDir()) {
            if (whenMissing == OpenClawConfigWriter::WhenMissing::Refuse)
                return true;
            if (!FileSystem::makePrivateDirectory(folder, error))
                return false;
        }
        m_lock.emplace(path);
        if (!m_lock->acquire(OpenClawFileLock::defaultPatience, error))
            return false;
        heldToolLocks().insert(m_lockPath, 1);
        m_joined = true;
        return true;
    }

private:
    QString m_lockPath;
    std::optional<OpenClawFileLock> m_lock;
    bool m_joined = false;
};

// A configuration kept behind a symbolic link (in a dotfiles folder, say) stays linked: the file
// the link names is replaced, not the link.
QString replacementTarget(const QString &path)
{
    const auto status = FileSystem::linkStatus(path);
    if (status && status->isSymbolicLink) {
        if (const auto real = FileSystem::realPath(path))
            return *real;
    }
    return path;
}

} // namespace

std::optional<StepResult> OpenClawConfigWriter::Result::failure(const Messages &messages) const
{
    switch (outcome) {
    case Outcome::Written:
    case Outcome::Kept:
        return std::nullopt;
    case Outcome::Missing:
        return StepResult::fail(messages.missing);
    case Outcome::Unreadable:
        return StepResult::fail(messages.unreadable.isEmpty() ? messages.invalid : messages.unreadable);
    case Outcome::NotAnObject:
        return StepResult::fail(messages.invalid);
    case Outcome::WriteFailed:
        return StepResult::fail(messages.writeFailurePrefix + error);
    }
    return StepResult::fail(messages.writeFailurePrefix + error);
}

QRecursiveMutex &OpenClawConfigWriter::lock()
{
    static QRecursiveMutex configurationLock;
    return configurationLock;
}

std::optional<QJsonObject> OpenClawConfigWriter::parseObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QByteArray OpenClawConfigWriter::serialize(const QJsonObject &document)
{
    // QJsonObject keeps its keys sorted, so every level comes out in key order.
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

OpenClawConfigWriter::Result OpenClawConfigWriter::updateBytes(const QString &path, WhenMissing whenMissing,
                                                               const BytesEdit &edit)
{
    QMutexLocker locker(&lock());
    Result result;
    // The tool's own lock first: while `openclaw config set` or the gateway rewrites the file, we
    // wait, and they wait for us, so that neither replaces the file under the other's edit.
    ToolLockHold toolLock(path);
    if (QString error; !toolLock.take(path, whenMissing, &error)) {
        result.outcome = Outcome::WriteFailed;
        result.error = error;
        return result;
    }

    for (int attempt = 1;; ++attempt) {
        result = Result();
        const FileContents contents = readWhole(path);
        std::optional<QByteArray> current;
        switch (contents.state) {
        case FileContents::State::Present:
            current = contents.bytes;
            result.previous = contents.bytes;
            break;
        case FileContents::State::Missing:
            if (whenMissing == WhenMissing::Refuse) {
                result.outcome = Outcome::Missing;
                return result;
            }
            break;
        case FileContents::State::Unreadable:
            result.outcome = Outcome::Unreadable;
            result.error = contents.error;
            return result;
        }

        const std::optional<QByteArray> replacement = edit(current);
        if (!replacement) {
            result.outcome = Outcome::Kept;
            return result;
        }
        // Somebody who does not take the lock (an editor, an older tool) may still have written
        // the file since it was read: then it is read again and the edit made anew, never
        // replaced with what would undo theirs.
        bool changed = false;
        QString error;
        const bool written = FileSystem::writeFileAtomically(replacementTarget(path), *replacement, 0600, &error, [&] {
            changed = !contents.isCurrent(path);
            return !changed;
        });
        if (written) {
            result.outcome = Outcome::Written;
            return result;
        }
        if (changed && attempt < attemptsWhileChanging)
            continue;
        result.outcome = Outcome::WriteFailed;
        result.error = changed ? path + QStringLiteral(": the file kept changing while it was written. Nothing was changed.")
                               : error;
        return result;
    }
}

OpenClawConfigWriter::Result OpenClawConfigWriter::updateJson(const QString &path, WhenMissing whenMissing,
                                                              const JsonEdit &edit)
{
    bool notAnObject = false;
    Result result = updateBytes(path, whenMissing, [&](const std::optional<QByteArray> &current) -> std::optional<QByteArray> {
        notAnObject = false; // read again when the file changed under the first attempt
        QJsonObject document;
        if (current) {
            const auto parsed = parseObject(*current);
            if (!parsed) {
                notAnObject = true;
                return std::nullopt;
            }
            document = *parsed;
        }
        if (edit(document) == Change::Keep)
            return std::nullopt;
        return serialize(document);
    });
    if (notAnObject)
        result.outcome = Outcome::NotAnObject;
    return result;
}
