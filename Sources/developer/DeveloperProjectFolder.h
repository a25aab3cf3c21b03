#pragma once

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

// Read-only views of a project folder: its walk, its file list, paths relative to it and the kinds
// of project it holds. Pure functions of a path, so that callers can run them on a worker.
class DeveloperProjectFolder
{
public:
    DeveloperProjectFolder() = delete;

    struct Entry
    {
        QString path; // absolute
        bool isDirectory = false;
        qint64 size = 0;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // Visits everything below `root` depth first, each folder's entries by name, until `visit`
    // says stop. Hidden entries and symbolic links are left out, and a folder whose name is in
    // `pruned` is neither visited nor entered: dependency and build folders can hold hundreds of
    // thousands of files. An unreadable folder is passed over.
    static void walk(const QString &root, const QSet<QString> &pruned, const std::function<bool(const Entry &)> &visit);

    // The folders that the file list never enters.
    static const QSet<QString> &listPrunedNames();

    // The first `limit` entries of the walk, folders included, then folders first and each group
    // by path without regard to case. Empty when the folder cannot be read.
    static QList<Entry> developerProjectFiles(const QString &root, int limit);

    // `path` below `root` ("src/x.js" for /p/app/src/x.js under /p/app), else its last component.
    static QString developerRelativePath(const QString &root, const QString &path);

    // Makes the folder and its missing parents (modes from the umask); a file in the way fails
    // with the system's words.
    static bool makeFolder(const QString &path, QString &error);

    // Labels of the project markers found directly in `root`, in their fixed order.
    static QStringList developerProjectSummary(const QString &root);
};
