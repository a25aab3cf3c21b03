#include "realpeer/ForegroundGateway.h"

#include "realpeer/RealPeer.h"

#include <signal.h>

using platform::ChildProcess;
using namespace std::chrono_literals;

ForegroundGateway::ForegroundGateway(const QString &home, int port)
{
    const bool started = m_process.start({RealPeer::nodeBinary(),
                                          {RealPeer::openclawPackage() + QStringLiteral("/openclaw.mjs"),
                                           QStringLiteral("gateway"), QStringLiteral("run"), QStringLiteral("--port"),
                                           QString::number(port)},
                                          RealPeer::isolatedEnvironment(home),
                                          home,
                                          ChildProcess::Input::Null,
                                          ChildProcess::Errors::Merged},
                                         &m_startError);
    if (!started) {
        m_ended = true;
        return;
    }
    m_drain = std::thread([this] {
        m_run = m_process.collect({6min});
        m_ended = true;
    });
}

ForegroundGateway::~ForegroundGateway()
{
    stop();
}

const ChildProcess::Collected &ForegroundGateway::stop()
{
    if (m_drain.joinable()) {
        ::kill(m_process.pid(), SIGTERM);
        m_drain.join();
    }
    return m_run;
}

const ChildProcess::Collected &ForegroundGateway::stop(std::chrono::milliseconds grace)
{
    if (m_drain.joinable()) {
        ::kill(m_process.pid(), SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + grace;
        while (!m_ended && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!m_ended)
            ::kill(m_process.pid(), SIGKILL);
        m_drain.join();
    }
    return m_run;
}

std::string ForegroundGateway::outputTail() const
{
    return ChildProcess::decode(m_run.output).right(3000).toStdString();
}
