#pragma once

#include <QtCore/QString>

#include <optional>

namespace platform {

// SHA-256 of a file's bytes, streamed in blocks of 1 MiB so that an archive of gigabytes is never
// held in memory.
class FileDigest
{
public:
    // 64 lower-case hex characters; none, with the system's reason in `error`, when the file cannot
    // be opened or read.
    static std::optional<QString> sha256Hex(const QString &path, QString *error = nullptr);
};

} // namespace platform
