#include "platform/DirectoryWalker.h"

#include <QtCore/QFile>
#include <QtCore/QList>

#include <cerrno>
#include <dirent.h>

namespace platform {

std::optional<QString> DirectoryWalker::walk(const QString &root, const std::function<bool(const Entry &)> &visit,
                                             bool *rootUnreadable)
{
    if (rootUnreadable)
        *rootUnreadable = false;
    bool atRoot = true;
    // Paths travel as the file system's bytes: a name that is not valid UTF-8 would not survive a
    // trip through text, and every call on it would fail as if it did not exist.
    QList<QByteArray> pending{QFile::encodeName(root)};
    while (!pending.isEmpty()) {
        const QByteArray folder = pending.takeLast();
        DIR *directory = ::opendir(folder.constData());
        if (!directory) {
            const int openError = errno;
            if (atRoot && rootUnreadable)
                *rootUnreadable = true;
            return FileAttributes::describeError(QFile::decodeName(folder), openError);
        }
        atRoot = false;

        QList<QByteArray> children;
        for (;;) {
            errno = 0;
            const dirent *item = ::readdir(directory);
            if (!item)
                break;
            const QByteArray name(item->d_name);
            if (name == "." || name == "..")
                continue;
            children.append(folder + '/' + name);
        }
        const int readError = errno;
        ::closedir(directory);
        if (readError != 0)
            return FileAttributes::describeError(QFile::decodeName(folder), readError);

        // Folders found here are walked after this folder's items, in listing order.
        QList<QByteArray> subfolders;
        for (const QByteArray &path : children) {
            Entry entry{QFile::decodeName(path), path, std::nullopt, 0};
            entry.attributes = FileAttributes::readNative(path, &entry.errorCode);
            if (!visit(entry))
                return std::nullopt;
            if (entry.attributes && entry.attributes->isDirectory())
                subfolders.append(path);
        }
        for (auto it = subfolders.crbegin(); it != subfolders.crend(); ++it)
            pending.append(*it);
    }
    return std::nullopt;
}

} // namespace platform
