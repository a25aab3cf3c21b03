#pragma once

#include <QtCore/QString>

#include <optional>

namespace platform {

// The search path a login shell has once its start-up files have run (a user's ~/.zprofile may add
// the folders of tools installed by hand). Looking a program up needs only this list and the files
// on it, so it is read from one login shell and kept: once per start, as the home and the inherited
// search path do not change while the application runs. A shell that cannot be started, or does
// not answer in time, leaves the inherited search path.
class LoginShellPath
{
public:
    // The login shell's PATH for this home and inherited PATH (none: unset), read on the first call
    // for them; later calls answer from memory. Safe to call from any thread; a second caller waits
    // for the first one's read rather than starting a shell of its own.
    static QString value(const QString &home, const std::optional<QString> &inherited);

    // Tests only: the next call reads afresh.
    static void forget();
};

} // namespace platform
