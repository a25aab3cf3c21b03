#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>

// One removable group as the uninstall centre lists it and the confirmation names it.
struct UninstallSelectionItem
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(bool dangerous MEMBER dangerous)

public:
    QString id;
    QString title;
    QString detail;
    bool dangerous = false;

    friend bool operator==(const UninstallSelectionItem &, const UninstallSelectionItem &) = default;
};
