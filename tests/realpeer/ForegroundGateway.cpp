#include "realpeer/ForegroundGateway.h"

#include "realpeer/RealPeer.h"

#include <QtCore/QRegularExpression>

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
        // The tool colours its log even off a terminal: the line is "[gateway] ready" once the
        // colour codes are gone. Only the end of the output is kept for the search.
        static const QRegularExpression colour(QStringLiteral("\x1b\\[[0-9;]*m"));
        QString recent;
        ChildProcess::CollectOptions options{.timeout = 6min};
        options.onOutput = [this, &recent](const QByteArray &chunk) {
            if (m_ready)
                return;
            recent = (recent + ChildProcess::decode(chunk)).right(4096);
            if (QString(recent).remove(colour).contains(QLatin1String("[gateway] ready")))
                m_ready = true;
        };
        m_run = m_process.collect(options);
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

bool ForegroundGateway::waitUntilReady(std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_ready && !m_ended && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    return m_ready;
}

std::string ForegroundGateway::outputTail() const
{
    return ChildProcess::decode(m_run.output).right(3000).toStdString();
}
