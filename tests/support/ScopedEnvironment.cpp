/*
 * Saves a variable's state before its first change and writes the saved states back on
 * destruction. Both setters go through the same list, so setting and unsetting can be mixed
 * freely.
 */
#include "support/ScopedEnvironment.h"

#include <algorithm>

ScopedEnvironment::~ScopedEnvironment()
{
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->value)
            qputenv(it->name.constData(), *it->value);
        else
            qunsetenv(it->name.constData());
    }
}

void ScopedEnvironment::remember(const QByteArray &name)
{
    // With X at "a", setting "b" and then "c" keeps the one entry "a".
    const bool known = std::any_of(m_saved.cbegin(), m_saved.cend(), [&](const Saved &saved) { return saved.name == name; });
    if (known)
        return;
    // qgetenv gives an empty array for unset and empty variables alike, so being set is asked
    // separately.
    m_saved.append({name, qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData()))
                                                                      : std::nullopt});
}

void ScopedEnvironment::set(const QString &name, const QString &value)
{
    const QByteArray key = name.toLocal8Bit();
    remember(key);
    qputenv(key.constData(), value.toLocal8Bit());
}

void ScopedEnvironment::unset(const QString &name)
{
    const QByteArray key = name.toLocal8Bit();
    remember(key);
    qunsetenv(key.constData());
}
