#pragma once

#include "platform/Environment.h"

#include <QtCore/QString>

#include <chrono>
#include <mutex>
#include <optional>

// Whether the gateway answers, asked of the gateway itself: `GET /readyz` on its own port on
// loopback, which it serves without its token (200 with {"ready":true} once it runs, 503 while it
// starts, and also for a moment after its start and whenever a channel of a running gateway fails,
// which `GET /startupz` tells apart). It costs milliseconds and starts nothing, where a full `gateway status` costs a start of
// the tool, seconds of processor time on a busy machine. Only a ready answer is a verdict: anything
// else (refused, slow, an answer that is not the gateway's) leaves the question to the status.
//
// Thread-safe. read() blocks its caller for at most the limit, so it is made on workers.
class GatewayProbe
{
public:
    using Clock = std::chrono::steady_clock;

    enum class State {
        Ready,    // 200 and {"ready": true}: the gateway answers
        Starting, // 503, and its start-up answer says "starting": it listens, but is not ready yet
        NoAnswer, // refused, slow, another server, or no local gateway to ask
    };

    struct Reading
    {
        State state = State::NoAnswer;
        Clock::time_point askedAt;
        QString detail; // what came back, for the logs and tests ("HTTP 503", the transport's error…)

        bool ready() const { return state == State::Ready; }
    };

    // How long one probe may take. A ready gateway answers within milliseconds even on a loaded
    // machine; one that takes longer is left to the status.
    static constexpr std::chrono::milliseconds limit{3000};
    // How long a reading serves the readers that ask after it.
    static constexpr std::chrono::milliseconds sharingWindow{1500};

    static GatewayProbe &shared();

    // The loopback port of the gateway the environment reaches: the selected runtime's, else
    // OPENCLAW_GATEWAY_PORT, else the configuration's gateway.port, else the default. None for a
    // remote gateway or a configuration whose port cannot be read.
    static std::optional<int> port(const QString &home, const platform::Environment &environment);

    // One probe of `port` on 127.0.0.1.
    static Reading probe(int port, std::chrono::milliseconds within = limit);

    // The gateway the current environment reaches, through the shared reading: one asked within the
    // sharing window serves; otherwise a probe on this thread (one at a time).
    Reading read();
    // A reading asked now, whatever is shared (a start that is being verified).
    Reading freshRead();

    // Tests point the probe elsewhere, or turn it off (none: every read answers NoAnswer).
    void setPortOverride(std::optional<std::optional<int>> port);
    // How many probes this service made (for the tests that count what a turn asked).
    int probesMade() const;
    // Forgets the shared reading; a probe under way then answers only its own reader.
    void clear();

private:
    Reading read(bool fresh);

    mutable std::mutex m_mutex;
    std::mutex m_probing;
    std::optional<Reading> m_latest;
    int m_latestPort = 0; // the port m_latest was asked of
    Clock::time_point m_forgottenAt;
    std::optional<std::optional<int>> m_portOverride;
    int m_probes = 0;
};
