/*
 * Builds a shell command line from the opener's tool path and the target, passing both through
 * shellQuote, with error output discarded.
 */
#include "platform/FileReveal.h"

#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"

#include <QtCore/QFileInfo>

namespace platform {

QString FileReveal::command(const QString &path)
{
    const QString opener = shellQuote(ToolPaths::path(Tool::Open));
#if defined(Q_OS_MACOS)
    return opener + QStringLiteral(" -R ") + shellQuote(path) + QStringLiteral(" 2>/dev/null || true");
#else
    return opener + QLatin1Char(' ') + shellQuote(QFileInfo(path).path()) + QStringLiteral(" 2>/dev/null || true");
#endif
}

} // namespace platform
