#pragma once

#include <QtCore/QFuture>
#include <QtCore/QFutureWatcher>
#include <QtCore/QObject>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Blocking work on a QThreadPool worker, answered on the thread of a receiving object. The state
// object's probes go through these two, so that none of them runs on the main thread and none of
// their answers arrives anywhere else.
namespace WorkerCall {

// Starts `work` on a worker of `pool` and returns its future at once. An exception the work throws
// is kept in the future (its result reads rethrow it); the future always finishes.
template <typename Work>
auto start(QThreadPool &pool, Work &&work) -> QFuture<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    pool.start([promise, work = std::forward<Work>(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// Calls `answer` with the future's result on `receiver`'s thread once the future has finished;
// never when the receiver is gone first. A future without a result (its work threw) is not
// answered.
template <typename Result, typename Answer>
void whenAnswered(QObject *receiver, const QFuture<Result> &future, Answer &&answer)
{
    auto *watcher = new QFutureWatcher<Result>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver,
                     [watcher, answer = std::forward<Answer>(answer)]() mutable {
                         watcher->deleteLater();
                         const QFuture<Result> done = watcher->future();
                         if constexpr (std::is_void_v<Result>) {
                             answer();
                         } else {
                             if (done.resultCount() > 0)
                                 answer(done.result());
                         }
                     });
    watcher->setFuture(future);
}

// A function that work on a worker calls with each value as it comes (a line of output, say); every
// value reaches `answer` on `receiver`'s thread, in order, and never when the receiver is gone.
// Values reported before the work's own result arrive before it. The stream ends when the last
// copy of the function is destroyed.
template <typename Value, typename Answer>
std::function<void(const Value &)> reporter(QObject *receiver, Answer &&answer)
{
    struct Stream
    {
        QPromise<Value> promise;
        Stream() { promise.start(); }
        ~Stream() { promise.finish(); }
    };
    auto stream = std::make_shared<Stream>();
    auto *watcher = new QFutureWatcher<Value>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::resultsReadyAt, receiver,
                     [watcher, answer = std::forward<Answer>(answer)](int begin, int end) mutable {
                         for (int index = begin; index < end; ++index)
                             answer(watcher->resultAt(index));
                     });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(stream->promise.future());
    return [stream](const Value &value) { stream->promise.addResult(value); };
}

} // namespace WorkerCall
