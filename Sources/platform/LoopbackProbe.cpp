/*
 * One atomic switch for the whole process, on at start, which any thread may use.
 */
#include "platform/LoopbackProbe.h"

#include <atomic>

namespace {

std::atomic<bool> loopbackProbeEnabled{true};

} // namespace

bool platform::LoopbackProbe::enabled()
{
    return loopbackProbeEnabled.load();
}

void platform::LoopbackProbe::setEnabled(bool enabled)
{
    loopbackProbeEnabled.store(enabled);
}
