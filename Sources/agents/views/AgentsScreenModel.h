#pragma once

#include "agents/AgentScreenRules.h"
#include "agents/AgentsController.h"
#include "core/FollowedObject.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the Agents screen, its setup panel and the deletion alert show of the agents controller, and
// what their controls start. The rows come from the controller's agent list; this model adds what a
// row cannot know alone: where each agent is used, from the agent ids of the scheduled jobs and the
// board's cards that the controller is handed.
class AgentsScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AgentsController *state READ state WRITE setState NOTIFY stateChanged)

    Q_PROPERTY(int agentCount READ agentCount NOTIFY countsChanged)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY countsChanged)
    Q_PROPERTY(int routedCount READ routedCount NOTIFY countsChanged)
    Q_PROPERTY(int modelCount READ modelCount NOTIFY countsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // Bumped whenever the routes of any row may have changed; rows pass it to routes().
    Q_PROPERTY(int routesRevision READ routesRevision NOTIFY routesChanged)

    // Setup panel
    Q_PROPERTY(QString setupTitle READ setupTitle NOTIFY changed)
    Q_PROPERTY(QString setupIcon READ setupIcon NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    Q_PROPERTY(QString setupStatusText READ setupStatusText NOTIFY changed)
    Q_PROPERTY(bool setupStatusIsFailure READ setupStatusIsFailure NOTIFY changed)
    Q_PROPERTY(QStringList emojiChoices READ emojiChoices CONSTANT)
    // Bumped whenever the models offered may have changed; the picker passes it to modelEntries().
    Q_PROPERTY(int modelChoicesRevision READ modelChoicesRevision NOTIFY modelChoicesChanged)

    // Deletion alert
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY changed)

public:
    explicit AgentsScreenModel(QObject *parent = nullptr);

    AgentsController *state() const { return m_state.get(); }
    void setState(AgentsController *state);

    int agentCount() const { return m_counts.agents; }
    int activeCount() const { return m_counts.active; }
    int routedCount() const { return m_counts.routed; }
    int modelCount() const { return m_counts.models; }
    QString emptyText() const;
    int routesRevision() const { return m_routesRevision; }
    int modelChoicesRevision() const { return m_modelChoicesRevision; }

    QString setupTitle() const;
    QString setupIcon() const;
    QString saveLabel() const;
    QString setupStatusText() const;
    bool setupStatusIsFailure() const;
    static QStringList emojiChoices();

    QString deleteMessage() const;

    // The "Used in" badges of a row: its routes, or the one "Not assigned yet".
    Q_INVOKABLE QVariantList routes(const QString &agentID, bool isDefault, int bindings, int revision) const;
    // The model picker of the setup panel, read each time it is drawn so that a model list that
    // arrives later is offered at once.
    Q_INVOKABLE QStringList modelEntries(int mode, int revision) const;
    Q_INVOKABLE int modelIndex(int mode, const QString &model, int revision) const;
    // The user picks a segment of the Mode picker (in the order Local, Cloud, OAuth).
    Q_INVOKABLE void chooseMode(int mode);
    // The user picks a model entry: the first ("OpenClaw default") empties the model.
    Q_INVOKABLE void chooseModel(int mode, int index);

    // The screen becomes current: agents and scheduled jobs load, silently, while never loaded.
    Q_INVOKABLE void shown();
    // The agents command's documentation page in the browser, on a worker; its result is dropped.
    Q_INVOKABLE void openDocs();

signals:
    void stateChanged();
    void changed();
    void countsChanged();
    void routesChanged();
    void modelChoicesChanged();

private:
    void updateCounts();
    void updateAssignments();

    FollowedObject<AgentsController> m_state{this};
    AgentScreenRules::Counts m_counts;
    AgentScreenRules::Assignments m_assignments;
    int m_routesRevision = 0;
    int m_modelChoicesRevision = 0;
};
