#pragma once

#include "platform/HostSystem.h"

// Makes the process answer `system` as the one it runs on for the life of the object, and the
// build's own system again afterwards, so a test reads the texts and choices of either system.
class ScopedHostSystem
{
public:
    explicit ScopedHostSystem(platform::HostSystem system) { platform::setHostSystemOverride(system); }
    ~ScopedHostSystem() { platform::setHostSystemOverride(std::nullopt); }
    ScopedHostSystem(const ScopedHostSystem &) = delete;
    ScopedHostSystem &operator=(const ScopedHostSystem &) = delete;
};
