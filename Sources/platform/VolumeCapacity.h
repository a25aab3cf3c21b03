#pragma once

#include <QtCore/QString>

#include <optional>

namespace platform {

// Bytes available on the volume of `path` for work the user asked for: on macOS the volume's
// capacity for important usage (counting space the system can purge), elsewhere the bytes free to
// this user. None when the system cannot tell.
std::optional<qint64> availableCapacityForImportantUsage(const QString &path);

} // namespace platform
