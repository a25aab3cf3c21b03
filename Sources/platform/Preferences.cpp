#include "platform/Preferences.h"

#include <QtCore/QSettings>

namespace platform {
namespace {

std::unique_ptr<Preferences> &standardStore()
{
    static std::unique_ptr<Preferences> store;
    return store;
}

} // namespace

Preferences::Preferences(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings))
{
}

Preferences::~Preferences() = default;

std::unique_ptr<Preferences> Preferences::makeInMemory()
{
    return std::unique_ptr<Preferences>(new Preferences(nullptr));
}

std::unique_ptr<Preferences> Preferences::makeUserDefaults()
{
    return std::unique_ptr<Preferences>(new Preferences(std::make_unique<QSettings>()));
}

Preferences &Preferences::standard()
{
    auto &store = standardStore();
    if (!store)
        store = makeUserDefaults();
    return *store;
}

void Preferences::replaceStandardForTesting(std::unique_ptr<Preferences> replacement)
{
    standardStore() = std::move(replacement);
}

QVariant Preferences::value(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    return m_settings ? m_settings->value(key) : m_memory.value(key);
}

bool Preferences::contains(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    return m_settings ? m_settings->contains(key) : m_memory.contains(key);
}

void Preferences::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker locker(&m_mutex);
    if (m_settings)
        m_settings->setValue(key, value);
    else
        m_memory.insert(key, value);
}

void Preferences::remove(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    if (m_settings)
        m_settings->remove(key);
    else
        m_memory.remove(key);
}

void Preferences::sync()
{
    QMutexLocker locker(&m_mutex);
    if (m_settings)
        m_settings->sync();
}

} // namespace platform
