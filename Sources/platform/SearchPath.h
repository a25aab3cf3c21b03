#pragma once

#include "platform/Environment.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace platform {

// The search path every runner gives its child: the login shell, the direct runners, the chat and
// streaming runners, the supervised gateway. One list, so that the Node and the tool that a check
// found are the ones every later step runs; a folder left out of one runner lets a tool's
// `#!/usr/bin/env node` find another Node there.
class SearchPath
{
public:
    // The folders put before the inherited search path, in order. On macOS Homebrew's folders lead,
    // as they are where the prerequisites are installed; elsewhere the user's own folders lead
    // (Quillmere's Node, npm's user prefix, ~/.local/bin), ahead of the system's older tools.
    static QStringList leadingFolders(const QString &home);

    // The leading folders, then the inherited search path without those folders again (so that
    // applying it twice changes nothing); a standard system path when nothing was inherited.
    static QString value(const QString &home, const std::optional<QString> &inherited);

    // `environment` with PATH replaced by `value` of its own PATH.
    static Environment applied(const Environment &environment, const QString &home);

    // The first program called `name` on `searchPath` (folders separated by ':'), as a shell would
    // find it: a file, or a link to one, that may be run. Relative folders are passed over, as
    // `value` leaves them out. Looked up in this process: no shell is started.
    static std::optional<QString> find(const QString &name, const QString &searchPath);
};

} // namespace platform
