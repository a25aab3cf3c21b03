#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>

// A private copy of ~/.zshrc kept before the uninstall deletes lines from it, and the check that
// puts it back when what the deletion left no longer parses.
namespace ZshrcBackup {

struct Outcome
{
    bool failed = false; // a .zshrc is there and could not be copied: it must not be edited
    QString message;     // the log line; empty when there was nothing to copy
    QString copy;        // the copy made; empty when none was
};

// Copies ~/.zshrc (links followed) to ~/.zshrc.quillmere-backup-<yyyyMMdd-HHmmss>, mode 0600,
// never over an existing file.
Outcome save(const QDateTime &now = QDateTime::currentDateTime());

// Asks `parses` (given the file the link ends at) whether the edited ~/.zshrc still parses; when
// it does not, writes `copy` back into that file, keeping its mode, so a link stays a link. The
// outcome's message is the warning for the log, empty when the edit stands.
Outcome keepOnlyIfParses(const QString &copy, const std::function<bool(const QString &file)> &parses);

} // namespace ZshrcBackup
