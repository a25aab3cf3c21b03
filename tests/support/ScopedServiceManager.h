#pragma once

#include "platform/GatewayServiceManager.h"

#include <optional>

// Makes the process use one gateway service manager for the life of the object, and puts back the
// previous choice afterwards, so a test reads and writes the definitions of the manager it names.
class ScopedServiceManager
{
public:
    explicit ScopedServiceManager(platform::GatewayServiceManagerKind kind)
        : m_previous(platform::GatewayServiceManager::setOverride(kind))
    {
    }
    ~ScopedServiceManager() { platform::GatewayServiceManager::setOverride(m_previous); }
    ScopedServiceManager(const ScopedServiceManager &) = delete;
    ScopedServiceManager &operator=(const ScopedServiceManager &) = delete;

private:
    std::optional<platform::GatewayServiceManagerKind> m_previous;
};
