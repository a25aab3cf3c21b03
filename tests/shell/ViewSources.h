#pragma once

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <functional>

// "file:line" of the character at `at` of a view's source.
inline QString viewSourcePlace(const QString &path, const QString &source, qsizetype at)
{
    return path + QLatin1Char(':') + QString::number(source.left(at).count(QLatin1Char('\n')) + 1);
}

// Every view of the sources (each *.qml under Sources/) given to `scan` with its text, which names
// what it finds wrong in that file: all the findings, and through `files` how many views were read,
// so that a check can tell an empty walk from a clean one.
inline QStringList scanViewSources(const std::function<QStringList(const QString &path, const QString &source)> &scan,
                                   qsizetype *files)
{
    QStringList found;
    *files = 0;
    for (QDirIterator it(QStringLiteral(QUILLMERE_SOURCES_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            found.append(path + QStringLiteral(": unreadable"));
        else
            found += scan(path, QString::fromUtf8(file.readAll()));
        ++*files;
    }
    return found;
}
