#pragma once

#include <atomic>
#include <memory>

// Tells a turn's worker that the chat controller it reports to is gone (or going): a worker waiting
// for a main-thread step stops waiting, and starts no other.
class ChatTurnLifetime
{
public:
    ChatTurnLifetime() = default;
    ChatTurnLifetime(const ChatTurnLifetime &) = delete;
    ChatTurnLifetime &operator=(const ChatTurnLifetime &) = delete;
    ~ChatTurnLifetime() { *m_ended = true; }

    std::shared_ptr<const std::atomic<bool>> ended() const { return m_ended; }

private:
    std::shared_ptr<std::atomic<bool>> m_ended = std::make_shared<std::atomic<bool>>(false);
};
