#pragma once

#include "platform/Preferences.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

// The navigation level the user chose, Essentials (false, the default) or Advanced (true), kept in
// the user-defaults domain across launches. The sidebar's level switch writes it; the sidebar shows
// the specialist entries while it is true.
class AdvancedNavigationPreference : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY valueChanged)

public:
    static const platform::PreferenceKey<bool> key;

    explicit AdvancedNavigationPreference(QObject *parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);

signals:
    void valueChanged();

private:
    bool m_value = false;
};
