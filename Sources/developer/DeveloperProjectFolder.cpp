/*
 * Walks project folders and builds on that walk to list files, while separate helpers shorten
 * paths, detect project kinds and create folders. The walk is a recursion driven by a callback
 * whose false result ends it at every level. No state is kept between calls, so each result
 * reflects the disk at that moment.
 */
#include "developer/DeveloperProjectFolder.h"

#include "platform/LocalizedOrder.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// Returns false once `visit` asked to stop.
bool walkProjectFolder(const QString &folder, const QSet<QString> &pruned,
                       const std::function<bool(const DeveloperProjectFolder::Entry &)> &visit)
{
    // Hidden entries are absent because QDir::Hidden is not among the filters. Leaving out links
    // also keeps a link to a parent folder from making the recursion endless.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &info : entries) {
        // The name alone is compared, so a plain file called "dist" is skipped too.
        if (pruned.contains(info.fileName()))
            continue;
        const bool isDirectory = info.isDir();
        // A folder is reported before its contents, with size 0.
        if (!visit({info.filePath(), isDirectory, isDirectory ? 0 : info.size()}))
            return false;
        if (isDirectory && !walkProjectFolder(info.filePath(), pruned, visit))
            return false;
    }
    return true;
}

} // namespace

void DeveloperProjectFolder::walk(const QString &root, const QSet<QString> &pruned,
                                  const std::function<bool(const Entry &)> &visit)
{
    // The root is cleaned first so that entry paths start with the same text that
    // developerRelativePath strips.
    walkProjectFolder(QDir::cleanPath(root), pruned, visit);
}

const QSet<QString> &DeveloperProjectFolder::listPrunedNames()
{
    static const QSet<QString> names{QStringLiteral(".git"), QStringLiteral("node_modules"), QStringLiteral(".build"),
                                     QStringLiteral("dist"), QStringLiteral(".next"), QStringLiteral(".vite")};
    return names;
}

QList<DeveloperProjectFolder::Entry> DeveloperProjectFolder::developerProjectFiles(const QString &root, int limit)
{
    QList<Entry> kept;
    // Without this check a limit of 0 would still yield one entry, since the callback appends
    // before it compares.
    if (limit <= 0)
        return kept;
    walk(root, listPrunedNames(), [&kept, limit](const Entry &entry) {
        kept.append(entry);
        // With a limit of 3, the third append makes 3 < 3 false and the walk ends. The cut follows
        // walk order, before sorting, so a large early folder can crowd out later files.
        return kept.size() < limit;
    });
    QList<Entry> folders;
    QList<Entry> files;
    for (Entry &entry : kept)
        (entry.isDirectory ? folders : files).append(std::move(entry));
    const auto sortedByPath = [](QList<Entry> entries) {
        // The paths are copied out first, because the entries are moved into the reordering.
        QStringList paths;
        paths.reserve(entries.size());
        for (const Entry &entry : entries)
            paths.append(entry.path);
        return platform::reordered(std::move(entries), platform::caseInsensitiveOrder(paths));
    };
    return sortedByPath(std::move(folders)) + sortedByPath(std::move(files));
}

QString DeveloperProjectFolder::developerRelativePath(const QString &root, const QString &path)
{
    const QString base = QDir::cleanPath(root);
    const QString full = QDir::cleanPath(path);
    // The added slash keeps /p/app2 from counting as inside /p/app.
    if (full.startsWith(base + QLatin1Char('/')))
        return full.mid(base.size() + 1);
    return QFileInfo(full).fileName();
}

QStringList DeveloperProjectFolder::developerProjectSummary(const QString &root)
{
    static const std::pair<const char *, const char *> markers[] = {
        {"package.json", "Node app"}, {"vite.config.js", "Vite"},       {"next.config.js", "Next.js"},
        {"index.html", "Static HTML"}, {"supabase", "Supabase folder"}, {"prisma", "Prisma folder"},
        {".env", "Environment file"},
    };
    QStringList labels;
    const QDir folder(root);
    // Only existence is tested, not whether the marker is a file or a folder. Several can apply:
    // package.json with index.html gives "Node app" and "Static HTML".
    for (const auto &[marker, label] : markers)
        if (QFileInfo::exists(folder.filePath(QString::fromLatin1(marker))))
            labels.append(QString::fromLatin1(label));
    return labels;
}

// Expects an absolute path, since each step is built from "/": "/p/new/app" tries /p, /p/new, then
// /p/new/app. Parents already made stay when a later step fails.
bool DeveloperProjectFolder::makeFolder(const QString &path, QString &error)
{
    QString current;
    for (const QString &part : QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        struct stat status {};
        // stat follows links, so a link to a folder is accepted as a folder.
        if (::stat(native.constData(), &status) == 0) {
            if (!S_ISDIR(status.st_mode)) {
                error = QString::fromLocal8Bit(std::strerror(ENOTDIR)) + QStringLiteral(": ") + current;
                // EEXIST is no failure, because another process may create the folder between stat
                // and mkdir.
                return false;
            }
        } else if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST) {
            error = QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + current;
            return false;
        }
    }
    return true;
}
