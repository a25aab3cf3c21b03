#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// Changes variables of this process's environment for the life of the object, and puts back
// afterwards exactly what was there before (a value, an empty value, or nothing).
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    void set(const QString &name, const QString &value);
    void unset(const QString &name);

private:
    void remember(const QByteArray &name);

    struct Saved
    {
        QByteArray name;
        std::optional<QByteArray> value;
    };
    QList<Saved> m_saved;
};
