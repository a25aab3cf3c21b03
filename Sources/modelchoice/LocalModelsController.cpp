/*
 * Stores the core as a reference, so the core must outlive the controller.
 */
#include "modelchoice/LocalModelsController.h"

#include "core/ApplicationCore.h"

LocalModelsController::LocalModelsController(ApplicationCore &core, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_dependencies(std::move(dependencies))
{
}
