#pragma once

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <memory>

class QSettings;

namespace platform {

// One stored preference: its key, its type and its default, declared once where its feature
// lives. Nobody spells a key twice.
template <typename T>
struct PreferenceKey
{
    const char *name;
    T defaultValue;
};

// The user-defaults domain (QSettings; on macOS the real one), or an in-memory store for tests.
class Preferences
{
public:
    // The application's store. Tests may replace it with an in-memory one.
    static Preferences &standard();
    static void replaceStandardForTesting(std::unique_ptr<Preferences> replacement);

    static std::unique_ptr<Preferences> makeInMemory();
    static std::unique_ptr<Preferences> makeUserDefaults();

    ~Preferences();

    QVariant value(const QString &key) const; // invalid when absent
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    // Writes what was set to the file now, on the calling thread (otherwise the store writes it
    // later from the thread that made it).
    void sync();

    template <typename T>
    T get(const PreferenceKey<T> &key) const
    {
        const QVariant stored = value(QString::fromLatin1(key.name));
        if (!stored.isValid() || !stored.canConvert<T>())
            return key.defaultValue;
        return stored.value<T>();
    }
    template <typename T>
    void set(const PreferenceKey<T> &key, const T &value)
    {
        setValue(QString::fromLatin1(key.name), QVariant::fromValue(value));
    }

private:
    explicit Preferences(std::unique_ptr<QSettings> settings);

    std::unique_ptr<QSettings> m_settings; // null: in memory
    mutable QMutex m_mutex;
    QVariantMap m_memory;
};

} // namespace platform
