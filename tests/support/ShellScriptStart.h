#pragma once

#include "platform/ChildProcess.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <thread>

// Starts `script` in /bin/sh with a fresh path as $1 and returns once the script has made that file.
// Tests of short time limits count from there: a busy machine can take longer than such a limit just
// to start a shell, and a limit that ends the script before it has set itself up (a trap, a closed
// output) tests nothing.
inline bool startShellScriptOnceReady(platform::ChildProcess &child, const QString &script,
                                      platform::ChildProcess::Errors errors, QString *error)
{
    using namespace std::chrono_literals;
    QTemporaryDir folder;
    const QString ready = folder.filePath(QStringLiteral("ready"));
    if (!child.start({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"), ready}, {}, {},
                      platform::ChildProcess::Input::Null, errors},
                     error))
        return false;
    const auto patience = std::chrono::steady_clock::now() + 60s;
    while (!QFileInfo::exists(ready) && !child.hasExited() && std::chrono::steady_clock::now() < patience)
        std::this_thread::sleep_for(10ms);
    if (QFileInfo::exists(ready))
        return true;
    if (error)
        *error = QStringLiteral("the script never made %1").arg(ready);
    return false;
}
