#pragma once

#include "chat/ChatController.h"
#include "core/FollowedObject.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

// The memory panel beside the transcript: what the next message will carry (the project brief,
// the project's pins, the memory lines), whether memory is on, and the buttons that pause, forget
// and summarise it. Read afresh from the state object on every change; it keeps nothing.
class ChatMemoryPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ChatController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString scopeIcon READ scopeIcon NOTIFY changed)
    Q_PROPERTY(bool inProject READ inProject NOTIFY changed)
    Q_PROPERTY(bool memoryEnabled READ memoryEnabled NOTIFY changed)
    Q_PROPERTY(QString switchIcon READ switchIcon NOTIFY changed)
    Q_PROPERTY(QString switchColorRole READ switchColorRole NOTIFY changed)
    Q_PROPERTY(QString switchTooltip READ switchTooltip NOTIFY changed)
    Q_PROPERTY(QString forgetTooltip READ forgetTooltip NOTIFY changed)
    Q_PROPERTY(bool buttonsEnabled READ buttonsEnabled NOTIFY changed)
    Q_PROPERTY(bool forgetEnabled READ forgetEnabled NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString brief READ brief NOTIFY changed)
    Q_PROPERTY(QStringList pinned READ pinned NOTIFY changed)
    Q_PROPERTY(QStringList lines READ lines NOTIFY changed)
    Q_PROPERTY(bool showsEmptyText READ showsEmptyText NOTIFY changed)

public:
    explicit ChatMemoryPanelModel(QObject *parent = nullptr);

    ChatController *state() const { return m_state.get(); }
    void setState(ChatController *state);

    QString title() const { return m_title; }
    QString scopeIcon() const;
    bool inProject() const { return m_inProject; }
    bool memoryEnabled() const { return m_memoryEnabled; }
    QString switchIcon() const;
    QString switchColorRole() const;
    QString switchTooltip() const;
    QString forgetTooltip() const;
    // Off while a turn runs.
    bool buttonsEnabled() const { return !m_sending; }
    // Also off when memory is paused and nothing is remembered that forgetting could clear.
    bool forgetEnabled() const { return !m_sending && (m_memoryEnabled || m_anythingRemembered); }
    QString subtitle() const;
    // The project's brief as stored, or "" when it is only white space (no brief card).
    QString brief() const { return m_brief; }
    // At most the first five pinned texts of the selected discussion's project.
    QStringList pinned() const { return m_pinned; }
    QStringList lines() const { return m_lines; }
    // "No saved notes yet." stands in for the cards when there is no line and no pin.
    bool showsEmptyText() const { return m_lines.isEmpty() && m_pinned.isEmpty(); }

    Q_INVOKABLE void toggleMemory();
    Q_INVOKABLE void forget();
    Q_INVOKABLE void summarize();

signals:
    void stateChanged();
    void changed();

private:
    void update();

    FollowedObject<ChatController> m_state{this};
    QString m_title;
    bool m_inProject = false;
    bool m_memoryEnabled = true;
    bool m_sending = false;
    bool m_anythingRemembered = false;
    QString m_brief;
    QStringList m_pinned;
    QStringList m_lines;
};
