/*
 * Forwards to the shell runner and the redactor, and holds the shared limits and the log joining.
 */
#include "core/OpenClawAction.h"

#include "engine/SecretRedactor.h"
#include "core/ViewModelUtilities.h"

namespace OpenClawAction {

Limits &limits()
{
    // Returned by reference, so a changed limit holds for every later reader.
    static Limits shared;
    return shared;
}

ShellResult run(const QString &command, int limitSeconds)
{
    return ViewModelUtilities::shellCancellable(command, limitSeconds);
}

QString shown(const QString &text)
{
    return SecretRedactor::redactConfigText(text);
}

QString appendedLine(const QString &log, const QString &line)
{
    return log.isEmpty() ? line : log + QLatin1Char('\n') + line;
}

} // namespace OpenClawAction
