#pragma once

#include "platform/Preferences.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

// The window's colour scheme as the user chose it, "dark" or "light", kept in the user-defaults
// domain across launches. The window holds one and hands its value to the palette.
class AppearancePreference : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)

public:
    static const platform::PreferenceKey<QString> key;

    explicit AppearancePreference(QObject *parent = nullptr);

    QString value() const { return m_value; }
    void setValue(const QString &value);

signals:
    void valueChanged();

private:
    QString m_value;
};
