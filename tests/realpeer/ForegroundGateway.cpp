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

std::string ForegroundGateway::outputTail() const
{
    return ChildProcess::decode(m_run.output).right(3000).toStdString();
}
