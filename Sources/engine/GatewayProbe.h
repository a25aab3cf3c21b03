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
// Anything can listen on a loopback port, so an answer counts only from this user's gateway: the
// port's listening socket must belong to this user and, where its process can be read, that
// process must be OpenClaw's gateway. Where the holder cannot be known, the answer counts once a
// status has seen the gateway's RPC answer on that port since the port's holder last changed.
// Any other answer is Foreign. Redirects are refused, at most a few KB of an answer are read, and
// at most one probe is in flight.
//
// Thread-safe. read() blocks its caller for at most the limit, so it is made on workers.
class GatewayProbe
{
public:
    using Clock = std::chrono::steady_clock;

    enum class State {
        Ready,    // 200 and {"ready": true}: the gateway answers
        Starting, // 503, and its start-up answer says "starting": it listens, but is not ready yet
        NoAnswer, // refused, slow, not the gateway's answer, or no local gateway to ask
        Foreign,  // another program (or another user's process) holds the port and answers there
    };

    struct Reading
    {
        State state = State::NoAnswer;
        Clock::time_point askedAt;
        QString detail; // what came back, for the logs and tests ("HTTP 503", the transport's error…)
        int port = 0;   // the port asked; 0 when none was
        // What holds the port (its listening sockets), when the system says; and, for an answer
        // from a holder that cannot be known, what the answer would have been.
        QString holder;
        std::optional<State> unconfirmed;

        bool ready() const { return state == State::Ready; }
    };

    // How long one probe may take. A ready gateway answers within milliseconds even on a loaded
    // machine; one that takes longer is left to the status.
    static constexpr std::chrono::milliseconds limit{3000};
    // How long a reading serves the readers that ask after it.
    static constexpr std::chrono::milliseconds sharingWindow{1500};
    // How much of an answer is read: a readiness answer is a line of JSON.
    static constexpr qint64 largestAnswer = 4096;

    static GatewayProbe &shared();

    // The loopback port of the gateway the environment reaches: the selected runtime's, else
    // OPENCLAW_GATEWAY_PORT, else the configuration's gateway.port, else the default while OpenClaw
    // is installed on the search path. None for a remote gateway, a configuration whose port
    // cannot be read, or no OpenClaw and no port configured.
    static std::optional<int> port(const QString &home, const platform::Environment &environment);

    // One probe of `port` on 127.0.0.1, with its holder checked. An answer from a holder that
    // cannot be known reads NoAnswer here (the shared reading may still trust it, see
    // noteRPCAnswered).
    static Reading probe(int port, std::chrono::milliseconds within = limit);

    // A full status saw the gateway's RPC answer (or fail) on the port the environment reaches:
    // the port's present holder is trusted where it cannot be known, until it changes or a
    // status says RPC failed.
    void noteRPCAnswered();
    void noteRPCFailed();
    // The port another program answers on in the latest reading, if it did.
    std::optional<int> foreignPort() const;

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
    // What the port answered, before its holder is asked.
    static Reading heard(int port, std::chrono::milliseconds within);
    Reading read(bool fresh);
    std::optional<int> currentPort() const;

    mutable std::mutex m_mutex;
    std::mutex m_probing;
    std::optional<Reading> m_latest;
    int m_latestPort = 0; // the port m_latest was asked of
    Clock::time_point m_forgottenAt;
    std::optional<std::optional<int>> m_portOverride;
    int m_probes = 0;
    // Where the holder cannot be known: the port and the holder a status saw RPC answer from
    // (an empty holder: one that cannot be told apart, trusted until the port stops answering).
    std::optional<std::pair<int, QString>> m_vouched;
};
