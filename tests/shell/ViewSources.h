#pragma once

#include <QtCore/QDirIterator>
#include <QtCore/QStringList>

#include <functional>

// Every view of the sources (each *.qml under Sources/) given to `scan`, which names what it finds
// wrong in that file: all the findings, and through `files` how many views were read, so that a
// check can tell an empty walk from a clean one.
inline QStringList scanViewSources(const std::function<QStringList(const QString &path)> &scan, qsizetype *files)
{
    QStringList found;
    *files = 0;
    for (QDirIterator it(QStringLiteral(QUILLMERE_SOURCES_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        found += scan(it.next());
        ++*files;
    }
    return found;
}
