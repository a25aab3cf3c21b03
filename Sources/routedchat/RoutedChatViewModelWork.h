#pragma once

// How the routed chat's state object runs its service calls; only its own files include this.

#include "routedchat/RoutedChatError.h"
#include "routedchat/RoutedChatViewModel.h"
#include "platform/WorkerCall.h"

#include <exception>

// The message the user sees for an error: routed chat's own text, or the error's description.
inline QString routedChatErrorMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RoutedChatError &routed) {
        return routed.errorDescription();
    } catch (const RoutedPlatformError &platform) {
        return platform.message();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("The operation couldn't be completed.");
    }
}

template <typename Result, typename Work, typename Answer>
void RoutedChatViewModel::onWorker(Work work, Answer answer)
{
    auto future = WorkerCall::start(*m_workers, [service = m_service, work = std::move(work)]() {
        Outcome<Result> outcome;
        try {
            if constexpr (std::is_void_v<decltype(work(*service))>) {
                work(*service);
                outcome.value = Result{};
            } else {
                outcome.value = work(*service);
            }
        } catch (...) {
            outcome.error = routedChatErrorMessage(std::current_exception());
        }
        return outcome;
    });
    WorkerCall::whenAnswered(this, future, std::move(answer));
}
