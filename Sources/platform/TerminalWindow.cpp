/*
 * Opens a terminal window that runs a script in zsh, either by composing a shell line for the
 * caller or by starting the emulator directly. Both ways use the first emulator that is found.
 * open() starts it as a child that writes to a private log, then blocks its thread and asks
 * scriptStarted() about every 100 ms. Only that answer counts as success; an emulator that ends
 * with status 0 has proved nothing yet.
 */
#include "platform/TerminalWindow.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>

#include <thread>

#include <sys/wait.h>

namespace platform {

namespace {

struct Emulator
{
    QString program;
    QString separator; // what comes before the command the window runs
};

std::optional<Emulator> findEmulator()
{
    // The order is the preference: x-terminal-emulator, the name Debian systems give to the chosen
    // default terminal, comes before particular programs.
    for (const char *name : {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"}) {
        const QString terminal = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (terminal.isEmpty())
            continue;
        return Emulator{terminal, QLatin1String(name) == QLatin1String("gnome-terminal") ? QStringLiteral("--")
                                                                                       : QStringLiteral("-e")};
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> TerminalWindow::emulatorCommand(const QString &scriptPath)
{
    const std::optional<Emulator> emulator = findEmulator();
    if (!emulator)
        return std::nullopt;
    // nohup and the final & let the window outlive the shell that runs this line, and the
    // redirection keeps it from holding that shell's output open. The paths are quoted because
    // they may contain spaces; the separator is one of two fixed options.
    return QStringLiteral("nohup ") + shellQuote(emulator->program) + QLatin1Char(' ') + emulator->separator
           + QLatin1Char(' ') + shellQuote(ToolPaths::path(Tool::Zsh)) + QLatin1Char(' ') + shellQuote(scriptPath)
           + QStringLiteral(" >/dev/null 2>&1 &");
}

TerminalWindow::Opening TerminalWindow::open(const QString &scriptPath, const std::function<bool()> &scriptStarted,
                                             std::chrono::milliseconds patience)
{
    using Outcome = Opening::Outcome;
    const std::optional<Emulator> emulator = findEmulator();
    if (!emulator)
        return {Outcome::NoEmulator, QString()};

    // The emulator's own words go to a private file: it may outlive this call and must never write
    // into a pipe nobody reads.
    QString error;
    const QString folder = Paths::privateTemporaryDirectory(&error);
    const QString log = folder + QStringLiteral("/quillmere-terminal-")
                        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".log");
    if (folder.isEmpty() || !FileSystem::createFile(log, QByteArray(), 0600, &error))
        return {Outcome::Failed, QStringLiteral("The terminal could not be started: ") + error};
    // Takes at most the first 4096 bytes and deletes the log, so it can give the text only once;
    // each failing path below calls it once and returns.
    const auto emulatorOutput = [&log] {
        QFile file(log);
        const QString text = file.open(QIODevice::ReadOnly) ? ChildProcess::decode(file.read(4096)).trimmed() : QString();
        QFile::remove(log);
        return text;
    };

    ChildProcess child;
    ChildProcess::Options options;
    options.program = emulator->program;
    options.arguments = {emulator->separator, ToolPaths::path(Tool::Zsh), scriptPath};
    options.output = ChildProcess::Output::File;
    options.outputFile = log;
    if (!child.start(options, &error)) {
        QFile::remove(log);
        return {Outcome::Failed, QStringLiteral("The terminal could not be started: ") + error};
    }

    const auto deadline = std::chrono::steady_clock::now() + patience;
    bool handedOver = false;
    for (;;) {
        // Asked before the exit and deadline tests, so a script that has started counts even if
        // the emulator then failed, and a patience of zero still gets one check.
        if (scriptStarted()) {
            if (!handedOver) {
                // The window lives on by itself; its end is reaped here, not left as a zombie.
                const pid_t pid = child.pid();
                child.release();
                std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
            }
            // An emulator that still has the log open can go on writing: the name disappears, but
            // the file lasts until it is closed.
            QFile::remove(log);
            return {Outcome::Started, QString()};
        }
        if (!handedOver && child.hasExited()) {
            const int status = child.waitForExit();
            if (status != 0) {
                const QString output = emulatorOutput();
                return {Outcome::Failed, QStringLiteral("The terminal %1 ended with status %2 before the script started.%3")
                                             .arg(emulator->program)
                                             .arg(status)
                                             .arg(output.isEmpty() ? QString() : QLatin1Char('\n') + output)};
            }
            // Some emulators, gnome-terminal among them, pass the window to a server process and
            // exit with 0. The script may still be about to start, so the wait goes on, but the
            // child has been collected and must not be waited for or stopped again.
            handedOver = true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // After a handover the window belongs to another process, and there is no child group
            // left to stop.
            if (!handedOver)
                child.stopGroup();
            const QString output = emulatorOutput();
            return {Outcome::Failed, QStringLiteral("The terminal %1 did not start the script; no window may have opened.%2")
                                         .arg(emulator->program)
                                         .arg(output.isEmpty() ? QString() : QLatin1Char('\n') + output)};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace platform
