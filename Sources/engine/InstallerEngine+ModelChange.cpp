#include "engine/InstallerEngine.h"

StepResult InstallerEngine::changeModel(const QString &) const
{
    return StepResult::fail(QStringLiteral("Choose a model before applying this change."));
}
