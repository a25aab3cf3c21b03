#include "shell/InstallerViewModel.h"

#include "shell/InstallerPreferences.h"

void InstallerViewModel::completeOnboarding(Screen next)
{
    platform::Preferences::standard().set(InstallerPreferences::onboardingCompleted, true);
    setScreen(next);
}

void InstallerViewModel::reopenOnboarding()
{
    platform::Preferences::standard().set(InstallerPreferences::onboardingCompleted, false);
    setScreen(Screen::Onboarding);
}
