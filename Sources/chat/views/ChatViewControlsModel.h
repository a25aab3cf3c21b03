#pragma once

#include "chat/ChatController.h"
#include "chat/views/ChatGoalLink.h"
#include "core/FollowedObject.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

// The chat header's view controls: Open Goals, the "Tools" menu that chooses which kinds of tool
// activity the transcript shows, the clean-view switch and the memory-panel switch. It keeps no
// state: every look follows the state object's fields, and every action writes them.
class ChatViewControlsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ChatController *state READ state WRITE setState NOTIFY stateChanged)
    // The goals side's link, which "Open Goals" hands the current discussion to.
    Q_PROPERTY(ChatGoalLink *goalLink READ goalLink WRITE setGoalLink NOTIFY goalLinkChanged)
    Q_PROPERTY(bool cleanView READ cleanView NOTIFY changed)
    Q_PROPERTY(QString cleanViewIcon READ cleanViewIcon NOTIFY changed)
    Q_PROPERTY(QString cleanViewTooltip READ cleanViewTooltip NOTIFY changed)
    Q_PROPERTY(bool memoryPanelShown READ memoryPanelShown NOTIFY changed)
    Q_PROPERTY(QString memoryPanelTooltip READ memoryPanelTooltip NOTIFY changed)
    // Some category is hidden (also one the list no longer names): the menu's outline is accented.
    Q_PROPERTY(bool toolsFiltered READ toolsFiltered NOTIFY changed)
    Q_PROPERTY(QString allToolsLabel READ allToolsLabel NOTIFY changed)
    // The categories in list order: id, title, detail and the tick ("checkmark.square.fill" shown,
    // "square" hidden).
    Q_PROPERTY(QVariantList tools READ tools NOTIFY changed)

public:
    explicit ChatViewControlsModel(QObject *parent = nullptr);

    ChatController *state() const { return m_state.get(); }
    void setState(ChatController *state);
    ChatGoalLink *goalLink() const { return m_goalLink; }
    void setGoalLink(ChatGoalLink *goalLink);

    bool cleanView() const;
    QString cleanViewIcon() const;
    QString cleanViewTooltip() const;
    bool memoryPanelShown() const;
    QString memoryPanelTooltip() const;
    bool toolsFiltered() const;
    QString allToolsLabel() const;
    QVariantList tools() const;

    Q_INVOKABLE void toggleCleanView();
    Q_INVOKABLE void toggleMemoryPanel();
    // A hidden category is shown again, a shown one hidden.
    Q_INVOKABLE void toggleTool(const QString &id);
    // "Show all tools" clears the hidden set; "Hide all tools" hides every category.
    Q_INVOKABLE void toggleAllTools();
    // Switches to the goals screen and selects the current discussion there.
    Q_INVOKABLE void openGoals();

signals:
    void stateChanged();
    void goalLinkChanged();
    void changed();

private:
    FollowedObject<ChatController> m_state{this};
    QPointer<ChatGoalLink> m_goalLink;
};
