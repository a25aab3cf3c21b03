#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One process as memory accounting and process control see it.
struct ProcessEntry
{
    qint64 pid = 0;
    qint64 parent = 0;
    qint64 rssKiB = 0;          // resident memory
    QString command;            // the program: `ps` comm on macOS, argv[0] on Linux
    QString arguments;          // the whole argument line, words joined by blanks; empty when unknown
    std::optional<uint> owner;  // user id; none when unknown

    friend bool operator==(const ProcessEntry &, const ProcessEntry &) = default;
};

using ProcessTable = QList<ProcessEntry>;
