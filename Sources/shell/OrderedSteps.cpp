/*
 * Applies callbacks in order as their futures finish: start() puts a watcher on each future, and
 * each finish calls advance(), which moves m_next forward until a step is still waiting. Add steps
 * before start(), because add() creates no watcher.
 */
#include "shell/OrderedSteps.h"

#include <QtCore/QFutureWatcher>

OrderedSteps::OrderedSteps(QObject *parent)
    : QObject(parent)
{
}

void OrderedSteps::add(const QList<QFuture<void>> &waits, std::function<void()> apply)
{
    m_steps.append({waits, std::move(apply)});
}

void OrderedSteps::start()
{
    for (const Step &step : std::as_const(m_steps)) {
        for (const QFuture<void> &wait : step.waits) {
            auto *watcher = new QFutureWatcher<void>(this);
            connect(watcher, &QFutureWatcherBase::finished, this, &OrderedSteps::advance);
            watcher->setFuture(wait);
        }
    }
    // Steps without waits have no watcher to trigger them; an empty sequence emits finished()
    // right here.
    advance();
}

void OrderedSteps::advance()
{
    // A step's apply may run an event loop of its own (a dialog); the outer call finishes the walk.
    if (m_advancing)
        return;
    m_advancing = true;
    while (m_next < m_steps.size()) {
        const Step &step = m_steps.at(m_next);
        const bool ready = std::all_of(step.waits.cbegin(), step.waits.cend(),
                                       [](const QFuture<void> &wait) { return wait.isFinished(); });
        if (!ready)
            break;
        // Copied because apply may add steps, which can reallocate m_steps and invalidate `step`.
        const std::function<void()> apply = step.apply;
        ++m_next;
        apply();
    }
    m_advancing = false;
    if (isFinished() && !m_announced) {
        m_announced = true;
        Q_EMIT finished();
    }
}
