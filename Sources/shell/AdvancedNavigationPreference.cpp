/*
 * Loads a stored flag once at construction, then writes and announces each change to it.
 */
#include "shell/AdvancedNavigationPreference.h"

const platform::PreferenceKey<bool> AdvancedNavigationPreference::key{"quillmere.navigation.advanced.v1", false};

AdvancedNavigationPreference::AdvancedNavigationPreference(QObject *parent)
    : QObject(parent)
    , m_value(platform::Preferences::standard().get(key))
{
}

void AdvancedNavigationPreference::setValue(bool value)
{
    // Setting the same value again neither writes nor signals.
    if (value == m_value)
        return;
    m_value = value;
    platform::Preferences::standard().set(key, value);
    emit valueChanged();
}
