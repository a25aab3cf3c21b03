/*
 * Polls the probe on a timer and announces the first ready answer that arrives while the timer
 * still runs. follow() starts or stops that timer, settle() quickens it, and ask() sends the probe
 * to a worker.
 */
#include "core/GatewayAnswerWatch.h"

#include "platform/WorkerCall.h"

#include <QtCore/QThreadPool>

GatewayAnswerWatch::GatewayAnswerWatch(Probe probe, QObject *parent)
    : QObject(parent)
    , m_probe(std::move(probe))
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &GatewayAnswerWatch::ask);
}

void GatewayAnswerWatch::follow(bool gatewayAnswers)
{
    // An active timer is not restarted, so repeated "no" answers neither delay the next probe nor
    // end the settling pace.
    if (gatewayAnswers)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start(interval);
}

void GatewayAnswerWatch::settle()
{
    m_settleUntil = std::chrono::steady_clock::now() + settlingTime;
    m_timer.start(settlingInterval);
}

void GatewayAnswerWatch::ask()
{
    // The interval doubles as the mode: 1000 ms while settling, and the first tick past the
    // deadline returns it to 5000 ms.
    if (m_timer.interval() != int(interval.count()) && std::chrono::steady_clock::now() >= m_settleUntil)
        m_timer.setInterval(interval);
    // One probe at a time: a slow one (its limit is seconds) is not stacked on.
    if (m_asking)
        return;
    m_asking = true;
    const auto probe = [probe = m_probe] {
        try {
            return probe();
        } catch (...) {
            // A throwing probe counts as not ready.
            return false;
        }
    };
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), probe), [this](bool ready) {
        m_asking = false;
        Q_EMIT asked();
        // Stopped meanwhile: another answer came first and said so.
        if (!ready || !m_timer.isActive())
            return;
        m_timer.stop();
        Q_EMIT answers();
    });
}
