#include "shell/InstallerViewModel.h"

#include "shell/InstallerPreferences.h"

void InstallerViewModel::completeOnboarding(Screen next)
{
    platform::Preferences::standard().set(InstallerPreferences::onboardingCompleted, true);
    setScreen(next);
}
