#pragma once

// What a screen may say of the gateway from the shared status. Only an answer that says the
// gateway is down makes it offline: a status that has not answered yet is still checking, and one
// that ran out of its time is not answering, which on a busy machine is a gateway still at work.
enum class GatewayState { Checking, Online, NotAnswering, Offline };

inline GatewayState gatewayStateOf(bool answered, bool running, bool notAnswering)
{
    if (!answered)
        return GatewayState::Checking;
    if (running)
        return GatewayState::Online;
    return notAnswering ? GatewayState::NotAnswering : GatewayState::Offline;
}
