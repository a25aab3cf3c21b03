#include "platform/TerminalWindow.h"

#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"

#include <QtCore/QStandardPaths>

namespace platform {

std::optional<QString> TerminalWindow::emulatorCommand(const QString &scriptPath)
{
    for (const char *name : {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"}) {
        const QString terminal = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (terminal.isEmpty())
            continue;
        const QString separator = QLatin1String(name) == QLatin1String("gnome-terminal") ? QStringLiteral(" -- ")
                                                                                          : QStringLiteral(" -e ");
        return QStringLiteral("nohup ") + shellQuote(terminal) + separator + shellQuote(ToolPaths::path(Tool::Zsh))
               + QLatin1Char(' ') + shellQuote(scriptPath) + QStringLiteral(" >/dev/null 2>&1 &");
    }
    return std::nullopt;
}

} // namespace platform
