#pragma once

#include <QtCore/QString>

namespace platform {

// Shows a file the application wrote where the user can pick it up.
class FileReveal
{
public:
    // The shell command that does it: the file selected in Finder on macOS; on Linux, whose file
    // managers have no such selection, its folder opened. Never fails the command line it ends.
    static QString command(const QString &path);
};

} // namespace platform
