/*
 * Stores the first-run flag and then switches the screen, so finishing or reopening the guide also
 * settles what the next start shows.
 */
#include "shell/InstallerViewModel.h"

#include "shell/InstallerPreferences.h"

void InstallerViewModel::completeOnboarding(Screen next)
{
    platform::Preferences::standard().set(InstallerPreferences::onboardingCompleted, true);
    m_core->setScreen(next);
}

void InstallerViewModel::reopenOnboarding()
{
    platform::Preferences::standard().set(InstallerPreferences::onboardingCompleted, false);
    m_core->setScreen(Screen::Onboarding);
}
