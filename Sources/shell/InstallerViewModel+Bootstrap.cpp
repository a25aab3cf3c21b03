#include "shell/InstallerViewModel.h"

void InstallerViewModel::bootstrap()
{
    ++m_bootstrapGeneration;
}

void InstallerViewModel::refreshQuillmereBuildLabel()
{
}

void InstallerViewModel::loadExistingConfigIfPresent()
{
}

void InstallerViewModel::loadTokenFromConfig()
{
}
