#pragma once

#include "platform/FileAttributes.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace platform {

// Walks everything below a folder: hidden items included, symbolic links listed but never
// followed, in no particular order. The first folder that cannot be read ends
// the walk; nothing is ever skipped silently.
class DirectoryWalker
{
public:
    struct Entry
    {
        QString path;                             // the folder's path + "/" + the item's path below it
        QByteArray nativePath;                    // the same as the file system's bytes, for names that are not UTF-8
        std::optional<FileAttributes> attributes; // none when lstat failed
        int errorCode = 0;                        // errno of that failure
    };

    // Calls `visit` for every item below `root` (not for `root` itself) until it returns false.
    // Returns the description of the error that ended the walk early, or none. `rootUnreadable`,
    // when given, tells whether that error was `root` itself failing to open: no walk took place.
    static std::optional<QString> walk(const QString &root, const std::function<bool(const Entry &)> &visit,
                                       bool *rootUnreadable = nullptr);
};

} // namespace platform
