#pragma once

#include "modelchoice/ModelChoiceModel.h"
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

// The entries of a model picker, which the screen models make.
struct ModelChoiceModelType
{
    Q_GADGET
    QML_FOREIGN(ModelChoiceModel)
    QML_NAMED_ELEMENT(ModelChoiceModel)
    QML_UNCREATABLE("Made by the screen models")
};
