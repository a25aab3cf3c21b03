#include "platform/DirectoryWalker.h"

#include <QtCore/QFile>
#include <QtCore/QList>

#include <cerrno>
#include <dirent.h>

namespace platform {

std::optional<QString> DirectoryWalker::walk(const QString &root, const std::function<bool(const Entry &)> &visit)
{
    QList<QString> pending{root};
    while (!pending.isEmpty()) {
        const QString folder = pending.takeLast();
        DIR *directory = ::opendir(QFile::encodeName(folder).constData());
        if (!directory)
            return FileAttributes::describeError(folder, errno);

        QList<QString> children;
        for (;;) {
            errno = 0;
            const dirent *item = ::readdir(directory);
            if (!item)
                break;
            const QByteArray name(item->d_name);
            if (name == "." || name == "..")
                continue;
            children.append(folder + QLatin1Char('/') + QFile::decodeName(name));
        }
        const int readError = errno;
        ::closedir(directory);
        if (readError != 0)
            return FileAttributes::describeError(folder, readError);

        // Folders found here are walked after this folder's items, in listing order.
        QList<QString> subfolders;
        for (const QString &path : children) {
            Entry entry{path, std::nullopt, 0};
            entry.attributes = FileAttributes::read(path, &entry.errorCode);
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
