/*
 * Runs workspace commands on a fresh engine per call and redacts their output for display.
 */
#include "developer/DeveloperCommand.h"

#include "engine/SecretRedactor.h"

ShellResult DeveloperCommand::run(const QString &command, const InstallerEngine::Progress &progress)
{
    return InstallerEngine().runShell(command, /*separateDiagnostics=*/false, /*enforceOpenClawSelection=*/true,
                                      progress);
}

QString DeveloperCommand::statusText(const QString &output, const QString &fallback)
{
    // Only an empty string takes the fallback; whitespace counts as output.
    return output.isEmpty() ? fallback : SecretRedactor::redactConfigText(output);
}
