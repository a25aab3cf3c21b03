#include "engine/OpenClawConfigWriter.h"

#include "platform/FileSystem.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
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
        FileSystem::readRegularFile(path, OpenClawConfigWriter::largestFile, &error);
    if (!bytes) {
        contents.error = QFileInfo(path).isDir() ? path + QStringLiteral(": Is a directory") : error;
        return contents;
    }
    contents.bytes = *bytes;
    contents.state = FileContents::State::Present;
    return contents;
}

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
    QString error;
    if (!FileSystem::writeFileAtomically(replacementTarget(path), *replacement, 0600, &error)) {
        result.outcome = Outcome::WriteFailed;
        result.error = error;
        return result;
    }
    result.outcome = Outcome::Written;
    return result;
}

OpenClawConfigWriter::Result OpenClawConfigWriter::updateJson(const QString &path, WhenMissing whenMissing,
                                                              const JsonEdit &edit)
{
    bool notAnObject = false;
    Result result = updateBytes(path, whenMissing, [&](const std::optional<QByteArray> &current) -> std::optional<QByteArray> {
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
