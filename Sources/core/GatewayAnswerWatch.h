#pragma once

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <chrono>
#include <functional>

// While the gateway is not known to answer (it was down, or its status gave up on a busy machine),
// asks the gateway's own readiness probe every few seconds (milliseconds on loopback, no process
// started) and says once that it answers, so that a gateway that came up late or was started by
// hand shows on every screen without waiting for a check the user asks for.
class GatewayAnswerWatch : public QObject
{
    Q_OBJECT

public:
    // Whether the gateway answers now; blocking for at most the probe's limit, run on a worker.
    using Probe = std::function<bool()>;

    static constexpr std::chrono::milliseconds interval{5000};
    // Right after a change to the gateway (a start), asked every second for a while: a start the
    // probe confirms shows within a second, not at the next leisurely ask.
    static constexpr std::chrono::milliseconds settlingInterval{1000};
    static constexpr std::chrono::milliseconds settlingTime{90000};

    explicit GatewayAnswerWatch(Probe probe, QObject *parent = nullptr);

    // What the screens show now: watching while the gateway does not answer, not once it does.
    void follow(bool gatewayAnswers);
    // Watches closely for the settling time (until the gateway answers), then as before.
    void settle();
    bool isWatching() const { return m_timer.isActive(); }

Q_SIGNALS:
    // The probe answered ready; the watch has stopped.
    void answers();
    // A probe of the watch answered, whatever it said.
    void asked();

private:
    void ask();

    Probe m_probe;
    QTimer m_timer;
    bool m_asking = false;
    std::chrono::steady_clock::time_point m_settleUntil;
};
