/*
 * Asks the system how many bytes a volume still has for the user, through CoreFoundation on macOS
 * and QStorageInfo elsewhere, and turns a failed query into an empty optional.
 */
#include "platform/VolumeCapacity.h"

#include <QtCore/QtGlobal>

#ifdef Q_OS_MACOS
#include <CoreFoundation/CoreFoundation.h>
#else
#include <QtCore/QStorageInfo>
#endif

namespace platform {

#ifdef Q_OS_MACOS

std::optional<qint64> availableCapacityForImportantUsage(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<const UInt8 *>(utf8.constData()),
                                                           utf8.size(), true);
    if (!url)
        return std::nullopt;
    CFTypeRef value = nullptr;
    std::optional<qint64> bytes;
    // The call can succeed and still leave `value` null when the volume lacks the property, so
    // both are tested. What a Copy function hands out is owned here and has to be released.
    if (CFURLCopyResourcePropertyForKey(url, kCFURLVolumeAvailableCapacityForImportantUsageKey, &value, nullptr) && value) {
        SInt64 number = 0;
        if (CFGetTypeID(value) == CFNumberGetTypeID() && CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number))
            bytes = number;
        CFRelease(value);
    }
    CFRelease(url);
    return bytes;
}

#else

std::optional<qint64> availableCapacityForImportantUsage(const QString &path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    const qint64 bytes = storage.bytesAvailable();
    // 0 is a real answer, a full volume; only a negative count, Qt's sign for an unknown size,
    // becomes none.
    return bytes < 0 ? std::nullopt : std::optional<qint64>(bytes);
}

#endif

} // namespace platform
