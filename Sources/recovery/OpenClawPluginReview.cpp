/*
 * Prepares a plugin review that runs outside this process, in a terminal. Preparation checks the
 * runtime's version, makes a private folder and writes two files into it: a status file and a zsh
 * script built from the runtime's own commands. The two sides share only the status file, whose
 * text goes from "prepared" to "running" and then to a failure or to the session's receipt. The
 * command line that opens the script is built separately, so the files have to be prepared before
 * it is run.
 */
#include "recovery/OpenClawPluginReview.h"

#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"
#include "platform/NumericStringOrder.h"
#include "platform/Paths.h"
#include "platform/ShellQuote.h"
#include "platform/TerminalWindow.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

QString upperUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Turns a failed write into a MaintenanceError that carries the file system's own message, so
// prepare() stops at the first file it cannot write.
void writeReviewFile(const QString &path, const QByteArray &contents, mode_t mode)
{
    QString error;
    if (!platform::FileSystem::writeFileAtomically(path, contents, mode, &error))
        throw MaintenanceError(error, true);
}

} // namespace

OpenClawPluginReviewSession OpenClawPluginReview::prepare(const QString &home, const OpenClawRuntimeInstallation &runtime)
{
    const std::optional<QString> version = runtime.version();
    // Checked before the folder is made, so a refused runtime leaves no trace on disk. A version
    // equal to the minimum passes. The same version string later goes into the script, which
    // compares it again when it runs.
    if (!version || platform::NumericStringOrder::compare(*version, minimumVersion) < 0)
        throw MaintenanceError(QStringLiteral("Plugin review requires an installed OpenClaw 2.0 runtime."), true);

    const QString folder = platform::Paths::dataFolder(home) + QStringLiteral("/plugin-review");
    if (!platform::FileSystem::makePrivateDirectory(folder))
        throw MaintenanceError(QStringLiteral("The plugin review folder %1 could not be created.").arg(folder), true);
    // An existing folder is reused, so its mode is set again whatever it was.
    if (::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        throw MaintenanceError(QStringLiteral("The plugin review folder %1 could not be made private: %2")
                                   .arg(folder, QString::fromLocal8Bit(std::strerror(errno))),
                               true);

    // One id names both files, so a pair is easy to match and two reviews in the reused folder do
    // not overwrite each other.
    const QString id = upperUuid();
    OpenClawPluginReviewSession session;
    session.commandPath = QDir(folder).filePath(QStringLiteral("review-%1.command").arg(id));
    session.statusPath = QDir(folder).filePath(QStringLiteral("review-%1.status").arg(id));
    // Takes a second UUID, not the one in the file names. A success line left by another review
    // therefore cannot equal this session's receipt, and the receipt cannot be worked out from a
    // file name.
    session.successReceipt = QStringLiteral("success:") + upperUuid();

    // The status file comes first, so it already exists with a known text whenever the command
    // file can be opened.
    writeReviewFile(session.statusPath, QByteArrayLiteral("prepared\n"), 0600);
    // The owner's execute bit is needed because the terminal runs this file as a program.
    writeReviewFile(session.commandPath, script(runtime, *version, session.statusPath, session.successReceipt).toUtf8(), 0700);
    return session;
}

// Only assembles text; nothing is run here. Paths, the expected version and the receipt pass
// through shellQuote, since a home folder with a space or a quote would otherwise break the
// script's lines.
QString OpenClawPluginReview::script(const OpenClawRuntimeInstallation &runtime, const QString &expectedVersion,
                                     const QString &statusPath, const QString &successReceipt)
{
    using platform::shellQuote;
    // Used inside the script's restore_gateway, which does nothing unless gateway_stopped is 1. A
    // non-zero exit of this command ends the restore at once, without any status probe.
    const QString start = runtime.command(QStringLiteral("gateway start --json"));
    // The start command's success is not enough: this probe has to exit with 0 before the gateway
    // counts as restored. It is tried up to 12 times with a one-second pause after each failure,
    // and the last exit code becomes the result.
    const QString status = runtime.command(QStringLiteral("gateway status --json --require-rpc --timeout 5000"));
    // Has to succeed before the repair runs. gateway_stopped becomes 1 only after it exits with 0,
    // so a failed stop does not lead to a start on the way out.
    const QString stop = runtime.command(QStringLiteral("gateway stop --force --json"));
    const QString repair = runtime.command(QStringLiteral("update repair --timeout 600"), std::nullopt, true);
    // Handed to node as an argument and read through process.argv[1], so the path needs shell
    // quoting only and never becomes part of the JavaScript text.
    const QString packageJson = QDir(runtime.package).filePath(QStringLiteral("package.json"));
    // Carries its own single quotes because it is put bare behind a printf format in two places;
    // an apostrophe added to the text would end the quoting early.
    const QString notRestored = QStringLiteral(
        "'The Gateway could not be restored automatically. Return to Quillmere and run Finish Gateway Repair.'");

    // Every planned ending writes its status and then sets completed=1, which keeps on_exit from
    // replacing it with a plain "failed". An interrupt during the repair exits with 130, so
    // on_exit restarts the gateway and writes "failed". A repair that exits with 3 restores the
    // gateway first and then writes "failed:3". The receipt is written only after repair and
    // restore have both succeeded, and the traps are dropped after it. write_status fills a
    // temporary file beside the target and renames it, so a reader sees the old line or the new
    // one, never half.
    const QStringList lines = {
        QStringLiteral("#!/bin/zsh"),
        QStringLiteral("set -u"),
        QStringLiteral("umask 077"),
        QStringLiteral("status_file=") + shellQuote(statusPath),
        QStringLiteral("completed=0"),
        QStringLiteral("gateway_stopped=0"),
        QStringLiteral("write_status() {"),
        QStringLiteral("  local next=\"${status_file}.tmp.$$\""),
        QStringLiteral("  printf '%s\\n' \"$1\" > \"$next\""),
        QStringLiteral("  chmod 600 \"$next\""),
        QStringLiteral("  mv -f \"$next\" \"$status_file\""),
        QStringLiteral("}"),
        QStringLiteral("restore_gateway() {"),
        QStringLiteral("  if [[ \"$gateway_stopped\" != 1 ]]; then"),
        QStringLiteral("    return 0"),
        QStringLiteral("  fi"),
        QStringLiteral("  printf '%s\\n' 'Restoring the selected Gateway service...'"),
        QStringLiteral("  ") + start,
        QStringLiteral("  local start_code=$?"),
        QStringLiteral("  if [[ \"$start_code\" != 0 ]]; then"),
        QStringLiteral("    return \"$start_code\""),
        QStringLiteral("  fi"),
        QStringLiteral("  local probe_code=1"),
        QStringLiteral("  local attempt"),
        QStringLiteral("  for attempt in {1..12}; do"),
        QStringLiteral("    ") + status,
        QStringLiteral("    probe_code=$?"),
        QStringLiteral("    if [[ \"$probe_code\" == 0 ]]; then"),
        QStringLiteral("      gateway_stopped=0"),
        QStringLiteral("      return 0"),
        QStringLiteral("    fi"),
        QStringLiteral("    sleep 1"),
        QStringLiteral("  done"),
        QStringLiteral("  return \"$probe_code\""),
        QStringLiteral("}"),
        QStringLiteral("on_exit() {"),
        QStringLiteral("  restore_gateway || printf '%s\\n' ") + notRestored,
        QStringLiteral("  if [[ \"$completed\" != 1 ]]; then"),
        QStringLiteral("    write_status failed"),
        QStringLiteral("  fi"),
        QStringLiteral("}"),
        QStringLiteral("trap on_exit EXIT"),
        QStringLiteral("trap 'exit 130' HUP INT TERM"),
        QStringLiteral("write_status running"),
        QStringLiteral("actual=$(") + shellQuote(runtime.node) + QStringLiteral(" -p 'require(process.argv[1]).version' ")
            + shellQuote(packageJson) + QStringLiteral(")"),
        QStringLiteral("code=$?"),
        QStringLiteral("if [[ \"$code\" != 0 || \"$actual\" != ") + shellQuote(expectedVersion) + QStringLiteral(" ]]; then"),
        QStringLiteral("  printf '%s\\n' 'OpenClaw changed. Return to Quillmere and start the plugin review again.'"),
        QStringLiteral("  write_status \"failed:${code}\""),
        QStringLiteral("  completed=1"),
        QStringLiteral("  exit 1"),
        QStringLiteral("fi"),
        QStringLiteral("printf '%s\\n' 'Review each plugin and its requested capabilities. You may accept or decline.'"),
        QStringLiteral("printf '%s\\n' 'The selected Gateway will pause during review and will be restored afterward.'"),
        stop,
        QStringLiteral("code=$?"),
        QStringLiteral("if [[ \"$code\" != 0 ]]; then"),
        QStringLiteral("  write_status \"failed:${code}\""),
        QStringLiteral("  completed=1"),
        QStringLiteral("  printf '%s\\n' 'The selected Gateway could not be stopped through its service owner.'"),
        QStringLiteral("  exit \"$code\""),
        QStringLiteral("fi"),
        QStringLiteral("gateway_stopped=1"),
        QStringLiteral("# `update repair` disables Gateway activation in its child Doctor. Quillmere"),
        QStringLiteral("# has stopped the selected service, so Doctor can now acquire maintenance."),
        repair,
        QStringLiteral("code=$?"),
        QStringLiteral("if [[ \"$code\" != 0 ]]; then"),
        QStringLiteral("  restore_gateway"),
        QStringLiteral("  restore_code=$?"),
        QStringLiteral("  write_status \"failed:${code}\""),
        QStringLiteral("  completed=1"),
        QStringLiteral("  printf '%s\\n' 'Review was declined or did not finish. Nothing was accepted by Quillmere.'"),
        QStringLiteral("  if [[ \"$restore_code\" != 0 ]]; then"),
        QStringLiteral("    printf '%s\\n' ") + notRestored,
        QStringLiteral("  fi"),
        QStringLiteral("  exit \"$code\""),
        QStringLiteral("fi"),
        QStringLiteral("restore_gateway"),
        QStringLiteral("code=$?"),
        QStringLiteral("if [[ \"$code\" != 0 ]]; then"),
        QStringLiteral("  write_status \"failed:${code}\""),
        QStringLiteral("  completed=1"),
        QStringLiteral("  printf '%s\\n' 'Plugin review completed, but Gateway RPC health was not restored. Return to Quillmere and run Finish Gateway Repair.'"),
        QStringLiteral("  exit \"$code\""),
        QStringLiteral("fi"),
        QStringLiteral("write_status ") + shellQuote(successReceipt),
        QStringLiteral("completed=1"),
        QStringLiteral("trap - EXIT HUP INT TERM"),
        QStringLiteral("printf '%s\\n' 'Review completed successfully. Return to Quillmere; Finish Gateway Repair is now available.'"),
    };
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> OpenClawPluginReview::terminalCommand(const QString &commandPath)
{
#ifdef Q_OS_MACOS
    // The result is a shell command line, not an argument list, so the path has to be quoted.
    return QStringLiteral("/usr/bin/open -a Terminal ") + platform::shellQuote(commandPath);
#else
    return platform::TerminalWindow::emulatorCommand(commandPath);
#endif
}
