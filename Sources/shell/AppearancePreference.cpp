/*
 * Keeps a stored string in memory, read at construction and written back on change.
 */
#include "shell/AppearancePreference.h"

const platform::PreferenceKey<QString> AppearancePreference::key{"quillmere.appearance", QStringLiteral("dark")};

AppearancePreference::AppearancePreference(QObject *parent)
    : QObject(parent)
    , m_value(platform::Preferences::standard().get(key))
{
}

void AppearancePreference::setValue(const QString &value)
{
    if (value == m_value)
        return;
    // Set before the signal, whose slots may read value().
    m_value = value;
    platform::Preferences::standard().set(key, value);
    emit valueChanged();
}
