#pragma once

#include "core/Navigation.h"

#include <QtCore/QObject>
#include <QtQml/qqml.h>

// The screens as the views name them: `Navigation.Home`.
struct NavigationType
{
    Q_GADGET
    QML_FOREIGN(Navigation)
    QML_NAMED_ELEMENT(Navigation)
    QML_UNCREATABLE("Navigation only names the screens.")
};
