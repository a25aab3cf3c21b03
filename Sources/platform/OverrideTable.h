#pragma once

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <optional>

namespace platform {

// Paths that tests put in place of the system's own, keyed by what they stand for. Thread-safe:
// the code under test may look one up from any worker.
template<typename Key>
class OverrideTable
{
public:
    std::optional<QString> find(Key key) const
    {
        QMutexLocker locker(&m_mutex);
        const auto found = m_paths.constFind(key);
        if (found == m_paths.constEnd())
            return std::nullopt;
        return *found;
    }
    void set(Key key, const QString &path)
    {
        QMutexLocker locker(&m_mutex);
        m_paths.insert(key, path);
    }
    void remove(Key key)
    {
        QMutexLocker locker(&m_mutex);
        m_paths.remove(key);
    }
    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_paths.clear();
    }

private:
    mutable QMutex m_mutex;
    QHash<Key, QString> m_paths;
};

} // namespace platform
