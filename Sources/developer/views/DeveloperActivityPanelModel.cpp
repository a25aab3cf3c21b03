/*
 * Derives the activity panel's texts from the developer state and the chat, both of which may be
 * null. Values are computed in the getters on each read; the only thing stored besides the links
 * and the clock is `m_now`, the time of the last tick. Signals from either object, a new clock and
 * the view's timer all lead to `tick()`, which refreshes that time and then announces `changed`.
 */
#include "DeveloperActivityPanelModel.h"

#include <QtCore/QVariantMap>

// `m_now` is initialised by calling `m_clock`, which works because the header declares the clock
// first.
DeveloperActivityPanelModel::DeveloperActivityPanelModel(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
    , m_now(m_clock())
{
}

void DeveloperActivityPanelModel::setState(DeveloperController *state)
{
    if (!m_state.relink(state))
        return;
    if (m_state) {
        // The list deduces a single pointer type, so a signal added here must have the same
        // signature as the others.
        for (auto signal : {&DeveloperController::developerActivityStartedAtChanged,
                            &DeveloperController::developerActivityPhaseChanged,
                            &DeveloperController::developerActivityModelChanged,
                            &DeveloperController::developerActivityTimeoutSecondsChanged,
                            &DeveloperController::developerActivityEventsChanged}) {
            connect(m_state.get(), signal, this, &DeveloperActivityPanelModel::tick);
        }
    }
    // The derived properties notify through `changed`, not `stateChanged`, so without this tick
    // they would keep showing the previous object's values.
    tick();
    emit stateChanged();
}

void DeveloperActivityPanelModel::setChat(ChatController *chat)
{
    if (!m_chat.relink(chat))
        return;
    if (m_chat)
        connect(m_chat.get(), &ChatController::chatStatusChanged, this, &DeveloperActivityPanelModel::tick);
    tick();
    emit chatChanged();
}

void DeveloperActivityPanelModel::setClock(std::function<QDateTime()> clock)
{
    // Must hold a callable: the tick below invokes it at once, and an empty `std::function`
    // throws.
    m_clock = std::move(clock);
    tick();
}

QString DeveloperActivityPanelModel::developerDurationLabel(int seconds)
{
    seconds = std::max(0, seconds);
    if (seconds < 60)
        return QString::number(seconds) + QLatin1Char('s');
    // 60 gives "1m 00s", 125 gives "2m 05s" and 3725 gives "62m 05s".
    return QString::asprintf("%dm %02ds", seconds / 60, seconds % 60);
}

bool DeveloperActivityPanelModel::fullForm() const
{
    return m_state && m_state->developerActivityStartedAt().has_value();
}

QString DeveloperActivityPanelModel::chatStatus() const
{
    return m_chat ? m_chat->chatStatus() : QString();
}

QString DeveloperActivityPanelModel::phase() const
{
    return m_state ? m_state->developerActivityPhase() : QString();
}

QString DeveloperActivityPanelModel::modelName() const
{
    return m_state ? m_state->developerActivityModel() : QString();
}

int DeveloperActivityPanelModel::elapsedSeconds() const
{
    if (!fullForm())
        return 0;
    // Measured to `m_now` and not to the clock, so the label and the waiting text agree between
    // ticks. A start later than the last tick counts as 0.
    return int(std::max<qint64>(0, m_state->developerActivityStartedAt()->secsTo(m_now)));
}

QString DeveloperActivityPanelModel::elapsedLabel() const
{
    return developerDurationLabel(elapsedSeconds());
}

QString DeveloperActivityPanelModel::limitLabel() const
{
    return QStringLiteral("limit ") + developerDurationLabel(m_state ? m_state->developerActivityTimeoutSeconds() : 0);
}

QString DeveloperActivityPanelModel::waitingText() const
{
    if (m_state && !m_state->developerActivityEvents().isEmpty())
        return {};
    // At 44 seconds the first sentence still shows, at 45 the second. Without a request the
    // elapsed time is 0, which gives the first.
    return elapsedSeconds() < longWaitSeconds
               ? QStringLiteral("Waiting for the model's first tool action...")
               : QStringLiteral("The model is still planning or waiting for the provider before its first tool action.");
}

QVariantList DeveloperActivityPanelModel::steps() const
{
    QVariantList rows;
    if (!m_state)
        return rows;
    const QList<DeveloperActivityEvent> &events = m_state->developerActivityEvents();
    // With 5 events the slice starts at index 2 and keeps the last three; with fewer than three it
    // starts at 0.
    for (const DeveloperActivityEvent &event : events.mid(std::max<qsizetype>(0, events.size() - shownSteps))) {
        rows.append(QVariantMap{{QStringLiteral("id"), event.id},
                                {QStringLiteral("title"), event.title},
                                {QStringLiteral("state"), DeveloperActivityEvent::rawValue(event.state)}});
    }
    return rows;
}

void DeveloperActivityPanelModel::tick()
{
    // Stored before the signal, since bindings read the getters again as soon as it is emitted.
    m_now = m_clock();
    emit changed();
}
