#pragma once

#include <QtCore/QString>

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
};

} // namespace platform
