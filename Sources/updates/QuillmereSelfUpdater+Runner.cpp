/*
 * Runs command-line tools for the updater with a time limit and turns each failure into an
 * UpdateError. Output goes to a file in a private temporary folder that lasts for one call, and
 * success is judged by exit status alone. Signature checks are built on the same runner, so a tool
 * that rejects a bundle, hangs or cannot start all lead to a refusal.
 */
#include "updates/QuillmereSelfUpdater.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/ToolPaths.h"
#include "updates/QuillmereSelfUpdater+Internal.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

#include <cerrno>
#include <csignal>
#include <thread>

#include <sys/stat.h>

namespace QuillmereSelfUpdater {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr qint64 outputLimit = 8192;
constexpr auto pollInterval = 50ms;
constexpr auto stopGrace = 3s;

// The exit is tested before the deadline, so even a zero limit recognises a process that has
// already ended. The result can come up to one poll interval late.
bool waitForExit(platform::ChildProcess &process, std::chrono::milliseconds limit)
{
    const auto until = Clock::now() + limit;
    while (!process.hasExited()) {
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

QString canonicalUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

QString run(const QString &executable, const QStringList &arguments, const System &system)
{
    const QString tool = QFileInfo(executable).fileName();
    const QString folder = QDir::tempPath() + QStringLiteral("/quillmere-command-") + canonicalUuid();
    // mkdir fails when the name already exists, so success means the folder is new and was not
    // prepared by someone else.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        detail::throwSystemError(folder, errno);
    // Runs on return and on throw alike; the output is read into memory before that happens.
    const detail::ScopeExit removeFolder([&] { QDir(folder).removeRecursively(); });
    const QString output = folder + QStringLiteral("/output");
    if (!platform::FileSystem::createFile(output, {}, 0600))
        throw UpdateError(QStringLiteral("Cannot create private update command output."));

    platform::ChildProcess process;
    platform::ChildProcess::Options options;
    options.program = executable;
    options.arguments = arguments;
    options.output = platform::ChildProcess::Output::File;
    options.outputFile = output;
    QString startError;
    if (!process.start(options, &startError))
        throw UpdateError(startError);
    // The tool must be stopped before the throw, or it could go on working, for example copying
    // into a staging folder that the caller is about to delete.
    if (!waitForExit(process, system.commandLimit)) {
        stop(process);
        throw UpdateError(QStringLiteral("%1 timed out. The update was stopped.").arg(tool));
    }
    const int status = process.waitForExit();

    // A file that cannot be opened leaves the text empty without changing the verdict. Longer
    // output is cut at 8,192 bytes, counted from the start.
    QFile file(output);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(outputLimit);
    const QString text = platform::ChildProcess::decode(bytes);
    if (status == 0)
        return text;
    throw UpdateError(QStringLiteral("%1 failed: %2").arg(tool, text.trimmed()));
}

void stop(platform::ChildProcess &process)
{
    // Makes the call harmless for a process that never started or is already gone, so callers need
    // not test first.
    if (!process.isStarted() || process.hasExited())
        return;
    process.signalGroup(SIGTERM);
    if (waitForExit(process, stopGrace))
        return;
    process.signalGroup(SIGKILL);
    // The result is dropped, so returning does not prove that the process ended. launchAndConfirm
    // asks hasExited afterwards for that reason.
    waitForExit(process, stopGrace);
}

void verifySignature(const QString &bundle, bool gatekeeper, const System &system)
{
    const QString codesign = platform::ToolPaths::path(platform::Tool::Codesign);
    const QString spctl = platform::ToolPaths::path(platform::Tool::Spctl);
    // Without the system's code signatures nothing can vouch for a bundle: refuse, never pretend.
    if (codesign.isEmpty() || (gatekeeper && spctl.isEmpty()))
        throw UpdateError(QStringLiteral("Code signature and Gatekeeper verification are not available on this system."));
    const QString path = standardized(bundle);
    run(codesign, {QStringLiteral("--verify"), QStringLiteral("--deep"), QStringLiteral("--strict"), QStringLiteral("-R"),
                   designatedRequirement(), path},
        system);
    // Reached only when codesign accepted the bundle, since run throws on a nonzero exit. Callers
    // ask for this on the new release and leave it out for the installed one.
    if (gatekeeper)
        run(spctl, {QStringLiteral("--assess"), QStringLiteral("--type"), QStringLiteral("execute"), path}, system);
}

} // namespace QuillmereSelfUpdater
