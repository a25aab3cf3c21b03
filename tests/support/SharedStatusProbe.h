#pragma once

#include "engine/GatewayStatusService.h"

// The shared gateway status as a screen meets it: given a healthy answer now, and asked later, as
// the screens ask, for an answer of the last moments. A test puts an action between the two and
// sees whether the screens would still be told what the gateway was before it.
namespace SharedStatusProbe {

inline void answerHealthy()
{
    GatewayStatusService &statuses = GatewayStatusService::shared();
    statuses.clear();
    statuses.read(GatewayStatusService::currentKey(), GatewayStatusService::Clock::now(), [] {
        return ShellResult{0, QStringLiteral(R"({"service":{"runtime":{"status":"running"}},"rpc":{"ok":true}})")};
    });
}

// Whether a screen content with an answer of the last moments is still given the one from before.
inline bool earlierAnswerServes()
{
    bool ran = false;
    GatewayStatusService::shared().read(GatewayStatusService::currentKey(),
                                        GatewayStatusService::Clock::now() - GatewayStatusService::sharingWindow,
                                        [&ran] {
                                            ran = true;
                                            return ShellResult{1, QString()};
                                        });
    return !ran;
}

} // namespace SharedStatusProbe
