#pragma once

#include "modelchoice/ModelsController.h"

#include <QtCore/QObject>
#include <QtQml/qqml.h>

// The model choice's enumerations as the views name them: `ModelsController.Local`.
struct ModelsControllerType
{
    Q_GADGET
    QML_FOREIGN(ModelsController)
    QML_NAMED_ELEMENT(ModelsController)
    QML_UNCREATABLE("The model choice is the root's.")
};
