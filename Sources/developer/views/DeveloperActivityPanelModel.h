#pragma once

#include "chat/ChatController.h"
#include "core/FollowedObject.h"
#include "developer/DeveloperController.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// What the live activity panel under the developer transcript shows: the phase with the elapsed
// time against the request's limit, the model, and the newest steps or a waiting sentence; only
// the chat status before a developer request has begun. The view ticks it once a second while the
// full card is shown.
class DeveloperActivityPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DeveloperController *state READ state WRITE setState NOTIFY stateChanged)
    // The chat, whose status shows before a request has begun.
    Q_PROPERTY(ChatController *chat READ chat WRITE setChat NOTIFY chatChanged)
    Q_PROPERTY(bool fullForm READ fullForm NOTIFY changed)
    Q_PROPERTY(QString chatStatus READ chatStatus NOTIFY changed)
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString modelName READ modelName NOTIFY changed)
    Q_PROPERTY(QString elapsedLabel READ elapsedLabel NOTIFY changed)
    Q_PROPERTY(QString limitLabel READ limitLabel NOTIFY changed)
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY changed)
    // The last three steps, newest last: maps of "id", "title" and "state" ("running", "succeeded",
    // "failed").
    Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)

public:
    static constexpr int shownSteps = 3;
    static constexpr int longWaitSeconds = 45;

    explicit DeveloperActivityPanelModel(QObject *parent = nullptr);

    DeveloperController *state() const { return m_state.get(); }
    void setState(DeveloperController *state);
    ChatController *chat() const { return m_chat.get(); }
    void setChat(ChatController *chat);
    // The clock read at each tick; the system clock unless a test sets another.
    void setClock(std::function<QDateTime()> clock);

    // "45s" under a minute, else "%dm %02ds" (minutes are not folded into hours); negative as 0.
    Q_INVOKABLE static QString developerDurationLabel(int seconds);

    bool fullForm() const;
    QString chatStatus() const;
    QString phase() const;
    QString modelName() const;
    // Whole seconds from the start to the last tick, never below 0.
    int elapsedSeconds() const;
    QString elapsedLabel() const;
    QString limitLabel() const;
    // Empty once there are steps.
    QString waitingText() const;
    QVariantList steps() const;

    // The one-second redraw.
    Q_INVOKABLE void tick();

Q_SIGNALS:
    void stateChanged();
    void chatChanged();
    void changed();

private:
    FollowedObject<DeveloperController> m_state{this};
    FollowedObject<ChatController> m_chat{this};
    std::function<QDateTime()> m_clock;
    QDateTime m_now;
};
