#pragma once

#include <QtCore/QString>

namespace platform {

// Opens the address in the default browser through the system's opener (`open`, `xdg-open`) on a
// worker: the address is one argument of a program started without a shell, never a command line.
void openInDefaultBrowser(const QString &address);

} // namespace platform
