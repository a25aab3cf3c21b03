#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

// A private copy of ~/.zshrc kept before the uninstall deletes lines from it.
namespace ZshrcBackup {

struct Outcome
{
    bool failed = false; // a .zshrc is there and could not be copied: it must not be edited
    QString message;     // the log line; empty when there was nothing to copy
};

// Copies ~/.zshrc (links followed) to ~/.zshrc.quillmere-backup-<yyyyMMdd-HHmmss>, mode 0600,
// never over an existing file.
Outcome save(const QDateTime &now = QDateTime::currentDateTime());

} // namespace ZshrcBackup
