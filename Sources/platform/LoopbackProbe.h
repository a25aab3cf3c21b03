#pragma once

namespace platform {

// Whether the application may ask a local server on its own port whether it answers (the
// gateway's readiness probe). On by default. A test process turns it off at its start, so that a
// server another program runs on this machine's loopback never answers for the fakes a test
// scripted; the tests of the probe itself, and those that run the real gateway, turn it on.
class LoopbackProbe
{
public:
    static bool enabled();
    static void setEnabled(bool enabled);
};

} // namespace platform
