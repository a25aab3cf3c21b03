#include "realpeer/ForegroundGateway.h"

#include "realpeer/RealPeer.h"

#include <QtCore/QRegularExpression>

#include <iostream>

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
        // It lives as long as its test may: a busy machine can take twice as long over a test as a
        // quiet one, and a gateway ended before its test would fail the test's later steps
        // with a reset connection. The test command's own limit for the test ends it all the same.
        ChildProcess::CollectOptions options{.timeout = 20min};
        options.onOutput = [this](const QByteArray &chunk) {
            // The tool colours its log even off a terminal; what it says is read without the codes.
            static const QRegularExpression colour(QStringLiteral("\x1b\\[[0-9;]*m"));
            const QMutexLocker locker(&m_seenMutex);
            m_pending += ChildProcess::decode(chunk);
            const qsizetype lineEnd = m_pending.lastIndexOf(QLatin1Char('\n'));
            if (lineEnd < 0)
                return;
            m_seen += m_pending.left(lineEnd + 1).remove(colour);
            m_pending.remove(0, lineEnd + 1);
            if (m_seen.size() > (1 << 20))
                m_seen = m_seen.right(1 << 19);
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
    return stop(std::nullopt);
}

const ChildProcess::Collected &ForegroundGateway::stop(std::optional<std::chrono::milliseconds> grace)
{
    if (!m_drain.joinable())
        return m_run;
    // A gateway that ended before its test stopped it explains the test's failures that follow.
    const bool endedByItself = m_ended;
    ::kill(m_process.pid(), SIGTERM);
    if (grace) {
        const auto deadline = std::chrono::steady_clock::now() + *grace;
        while (!m_ended && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!m_ended)
            ::kill(m_process.pid(), SIGKILL);
    }
    m_drain.join();
    if (endedByItself)
        std::cerr << "The gateway had ended before its test stopped it (exit status " << m_run.exitStatus
                  << "). Its last output:\n" << outputTail() << std::endl;
    return m_run;
}

bool ForegroundGateway::waitForOutput(const QString &text, std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        {
            const QMutexLocker locker(&m_seenMutex);
            if (m_seen.contains(text))
                return true;
        }
        if (m_ended || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(100ms);
    }
}

bool ForegroundGateway::waitUntilReady(std::chrono::milliseconds limit) const
{
    return waitForOutput(QStringLiteral("[gateway] ready"), limit);
}

std::string ForegroundGateway::outputTail() const
{
    if (!m_ended) { // still running: what its log has said so far
        const QMutexLocker locker(&m_seenMutex);
        return (m_seen + m_pending).right(3000).toStdString();
    }
    return ChildProcess::decode(m_run.output).right(3000).toStdString();
}
