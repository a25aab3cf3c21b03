#pragma once

#include <QtCore/QString>

namespace platform {

// Opens the address in the default browser through the system's opener (`open`, `xdg-open`) on a
// worker: the address is one argument of a program started without a shell, never a command line.
void openInDefaultBrowser(const QString &address);

// Opens a file or folder with its default application (a folder in the file browser), the same way.
void openWithDefaultApplication(const QString &path);

// Shows the item in the file browser: selected on macOS (`open -R`); on Linux, whose opener
// selects nothing, its parent folder opens.
void revealInFileBrowser(const QString &path);

} // namespace platform
