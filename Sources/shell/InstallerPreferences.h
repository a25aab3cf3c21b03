#pragma once

#include "platform/Preferences.h"

#include <QtCore/QStringList>

// The preferences the application state restores at construction (the records have their stores),
// and the one the start-up reads to choose the first screen.
struct InstallerPreferences
{
    InstallerPreferences() = delete;

    static const platform::PreferenceKey<bool> onboardingCompleted;

    // The ten keys construction applies, in the order it applies them; a recovery point keeps
    // and puts back exactly these.
    static const QStringList &restoredKeys();
};
