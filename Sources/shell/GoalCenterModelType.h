#pragma once

#include "goals/GoalCenterModel.h"

#include <QtCore/QObject>
#include <QtQml/qqml.h>

// The goal model as the views name it; the main view creates the one instance and keeps it for the
// life of the window.
struct GoalCenterModelType
{
    Q_GADGET
    QML_FOREIGN(GoalCenterModel)
    QML_NAMED_ELEMENT(GoalCenterModel)
};
