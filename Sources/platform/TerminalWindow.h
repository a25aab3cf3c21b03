#pragma once

#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <optional>

namespace platform {

// Where Linux has no Terminal application: the first terminal emulator on PATH (x-terminal-emulator,
// gnome-terminal, konsole, xfce4-terminal, xterm) opens a window in which zsh runs a script.
class TerminalWindow
{
public:
    // The shell command line that starts it apart from the caller's shell (it returns at once, the
    // window lives on); none when this system has no terminal emulator.
    static std::optional<QString> emulatorCommand(const QString &scriptPath);

    // How opening a window for a script ended.
    struct Opening
    {
        enum class Outcome {
            Started,    // the script showed that it runs
            NoEmulator, // this system has no terminal emulator
            Failed,     // the emulator failed, or the script never started: `failure` says which
        };
        Outcome outcome = Outcome::Failed;
        QString failure;
    };

    // Starts the emulator apart from this process and waits until `scriptStarted` answers true (the
    // window is open and the script runs in it), the emulator ends with a failure (its own output is
    // the reason), or `patience` passes without a sign of the script (the emulator, if it still
    // runs, is ended: no window appears later for a script nobody watches). An emulator that ends
    // well at once has handed the window to a server of its own; only the script's sign counts
    // then. Blocking; call it from a worker.
    static Opening open(const QString &scriptPath, const std::function<bool()> &scriptStarted,
                        std::chrono::milliseconds patience);
};

} // namespace platform
