/*
 * Turns an install mode into fixed text through a switch, and leaves a usage window's text to
 * HomeController, so both classes give the same string.
 */
#include "shell/InstallerViewModel.h"

// The raw values of the state object's enumerations.

QString InstallerViewModel::rawValue(InstallMode value)
{
    switch (value) {
    case InstallMode::LLMOnly: return QStringLiteral("Install Local LLM only");
    case InstallMode::OpenClawOnly: return QStringLiteral("Install OpenClaw only");
    case InstallMode::UpdateOnly: return QStringLiteral("Update existing setup");
    case InstallMode::FullInstall: return QStringLiteral("Full Install");
    }
    // Reached when the value matches no case; the result is then a null QString.
    return {};
}

QString InstallerViewModel::rawValue(UsageWindow value)
{
    return HomeController::rawValue(value);
}
