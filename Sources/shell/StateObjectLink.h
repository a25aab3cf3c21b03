#pragma once

#include "core/FollowedObject.h"
#include "shell/InstallerViewModel.h"

// The application state object a view model follows.
using StateObjectLink = FollowedObject<InstallerViewModel>;
