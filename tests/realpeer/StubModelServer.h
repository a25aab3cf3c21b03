#pragma once

#include "platform/ChildProcess.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

// The stub model server (tests/fakes/stub-model-server) on a loopback port, set up in the test's
// OpenClaw configuration as the "lmstudio" provider with one model, "lmstudio/stub/qm-test", which
// is also the agents' default. The server ends with this object.
class StubModelServer
{
public:
    // Runs the real `openclaw` with these arguments and the test's home.
    using OpenClawRunner = std::function<platform::ChildProcess::Collected(const QStringList &)>;

    static inline const QString model = QStringLiteral("lmstudio/stub/qm-test");

    // Starts the server and configures the provider; on failure records a fatal test failure.
    void start(const QString &home, const OpenClawRunner &openclaw);
    int port() const { return m_port; }

private:
    platform::ChildProcess m_process;
    int m_port = 0;
};
