#pragma once

#include "goals/GoalBridgeFixture.h"
#include "goals/GoalCenterModel.h"
#include "goals/GoalPlanSamples.h"
#include "goals/GoalPlanStore.h"
#include "maintenance/MaintenanceError.h"
#include "support/MainThreadWait.h"

#include <QtCore/QMutex>
#include <QtCore/QTimer>

using Step = GoalPlanStepStatus;

// The goal model over the fake controller, an in-memory store and a configured chat agent "main"
// whose state and workspace are /state and /workspace.
class GoalCenterTest : public GoalBridgeTest
{
protected:
    GoalCenterTest()
        : bridge(surroundings())
    {
    }

    GoalCenterModel &model()
    {
        if (!m_model) {
            GoalCenterModel::Services services;
            services.bridge = &bridge;
            services.preferences = preferences.get();
            services.resolvedChatAgentID = [this] { QMutexLocker lock(&mutex); return chatAgent; };
            services.runtimeBinding = [this](const QString &) {
                QMutexLocker lock(&mutex);
                if (bindingFailure)
                    throw MaintenanceError(*bindingFailure);
                return binding;
            };
            services.runShell = [this](const QString &command) {
                QMutexLocker lock(&mutex);
                shellCommands.append(command);
                return ShellResult{shellExit, QString()};
            };
            services.now = countingGoalClock();
            services.sleep = [this](int milliseconds, QObject *context, std::function<void()> then) {
                sleeps.append(milliseconds);
                QTimer::singleShot(0, context, std::move(then));
            };
            m_model = std::make_unique<GoalCenterModel>(services);
        }
        return *m_model;
    }

    // An approved plan of discussion `sessionID`, attached to the fake's goal when `goalID` is set.
    GoalExecutionPlan approvedPlan(const QString &sessionID, std::optional<QString> goalID = QStringLiteral("goal-1"),
                                   std::initializer_list<Step> steps = {Step::inProgress, Step::pending})
    {
        GoalExecutionPlan plan = sampleGoalPlan(steps);
        plan.sessionID = sessionID;
        plan.objective = QStringLiteral("Write the report");
        plan.approvedAt = platform::ReferenceDate{30};
        plan.nativeGoalID = goalID;
        if (goalID) {
            plan.nativeAgentID = QStringLiteral("main");
            plan.nativeStatePath = binding.statePath;
            plan.nativeWorkspacePath = binding.workspacePath;
        }
        return plan;
    }
    // The native goal's status and tokens as the fake controller reports them from now on.
    void goalState(const QByteArray &state) const
    {
        QFile file(folder() + QStringLiteral("/goal-state"));
        file.open(QIODevice::WriteOnly);
        file.write(state);
    }
    QStringList actions() const
    {
        QStringList result;
        for (const QJsonObject &request : requests())
            result.append(request.value(QLatin1String("action")).toString());
        return result;
    }
    QString lastAction() const { return actions().value(actions().size() - 1); }

    void store(const GoalExecutionPlan &plan) { GoalPlanStore::save(plan, *preferences); }
    std::optional<GoalExecutionPlan> stored(const QString &sessionID) { return GoalPlanStore::load(sessionID, *preferences); }

    // Runs an operation to its end on the main thread.
    template <typename Operation>
    void run(Operation operation)
    {
        bool finished = false;
        operation([&finished](auto...) { finished = true; });
        ASSERT_TRUE(MainThreadWait::until([&] { return finished; }));
    }
    bool perform(const std::function<void(std::function<void(bool)>)> &action)
    {
        std::optional<bool> result;
        action([&result](bool value) { result = value; });
        EXPECT_TRUE(MainThreadWait::until([&] { return result.has_value(); }));
        return result.value_or(false);
    }
    void select(const QString &sessionID, const std::optional<QString> &projectName = std::nullopt)
    {
        run([&](auto done) { model().selectSession(sessionID, projectName, [done] { done(); }); });
    }

    std::unique_ptr<platform::Preferences> preferences = platform::Preferences::makeInMemory();
    OpenClawGoalBridge bridge;
    QMutex mutex;
    std::optional<QString> chatAgent = QStringLiteral("main");
    std::optional<QString> bindingFailure;
    GoalWorkspaceBinding::RuntimeBinding binding{QStringLiteral("/state"), QStringLiteral("/workspace")};
    QStringList shellCommands;
    int shellExit = 0;
    QList<int> sleeps; // every pause the model asked for, in milliseconds

private:
    std::unique_ptr<GoalCenterModel> m_model;
};


// The state object as a goal run sees it: goal discussions in memory and a chat pipeline whose
// turns end on the next pass of the event loop with the next scripted reply.
class FakeGoalRunHost : public GoalRunHost
{
public:
    struct Send
    {
        QString sessionID;
        QString runtimeSessionID;
        bool starting = false;
        qsizetype step = -1;
    };
    // A turn's outcome: the message it leaves (role, text), or none for a turn that left nothing.
    using Reply = std::optional<std::pair<QString, QString>>;

    bool isAvailable() const override { return true; }
    bool chatIsSending() const override { return sending; }
    bool runtimeIsBusy() const override { return busy; }
    bool goalRuntimeCanStart() const override { return canStart; }
    QString selectedGoalModelID() const override { return modelID; }
    std::optional<qint64> activeLocalLMStudioContext() const override { return loadedContext; }
    void appendGoalReply(const QString &sessionID, const QString &text, const QString &metadata,
                         const QString &modelName) override
    {
        append(sessionID, QStringLiteral("assistant"), text);
        replyLabels.append({metadata, modelName});
    }
    std::optional<GoalDiscussionMessage> lastGoalMessage(const QString &sessionID) const override
    {
        const auto found = sessions.constFind(sessionID);
        if (found == sessions.cend() || found->isEmpty())
            return std::nullopt;
        return found->constLast();
    }
    QString createGoalDiscussion(const QString &projectName) override
    {
        const QString id = QStringLiteral("goal-") + projectName;
        sessions.insert(id, {});
        return id;
    }
    void sendGoalPlanningRequest(const QString &chatSessionID, const QString &, const QString &) override
    {
        if (!sessions.contains(chatSessionID))
            return;
        planningRequests.append(chatSessionID);
        beginTurn(chatSessionID);
    }
    void sendGoalAdvance(const QString &chatSessionID, const QString &runtimeSessionID, const GoalExecutionPlan &plan,
                         bool starting) override
    {
        sends.append({chatSessionID, runtimeSessionID, starting, plan.currentStepIndex().value_or(-1)});
        beginTurn(chatSessionID);
    }
    void removeGoalMessage(const QString &sessionID, const QUuid &messageID) override
    {
        sessions[sessionID].removeIf([&](const GoalDiscussionMessage &message) { return message.id == messageID; });
    }
    void replaceGoalMessageText(const QString &sessionID, const QUuid &messageID, const QString &text) override
    {
        for (GoalDiscussionMessage &message : sessions[sessionID]) {
            if (message.id == messageID)
                message.text = text;
        }
    }

    QUuid append(const QString &sessionID, const QString &role, const QString &text)
    {
        const QUuid id = nextReplyID.value_or(QUuid::createUuid());
        nextReplyID.reset();
        sessions[sessionID].append({id, role, text});
        return id;
    }

    QHash<QString, QList<GoalDiscussionMessage>> sessions;
    bool sending = false;
    bool busy = false;
    bool canStart = true;
    bool refuseSends = false;
    QString modelID = QStringLiteral("openrouter/anthropic/claude-sonnet-4");
    QList<Reply> replies; // consumed one per turn; an empty list leaves nothing
    std::optional<QUuid> nextReplyID; // the id of the next message appended
    std::function<void()> duringTurn; // runs while a turn is under way
    QList<Send> sends;
    QStringList planningRequests;
    std::optional<qint64> loadedContext;
    QList<std::pair<QString, QString>> replyLabels; // metadata and model of each appended reply

private:
    void beginTurn(const QString &sessionID)
    {
        if (refuseSends || sending)
            return;
        sending = true;
        const Reply reply = replies.isEmpty() ? Reply() : replies.takeFirst();
        QTimer::singleShot(0, [this, sessionID, reply] {
            if (duringTurn)
                duringTurn();
            if (reply)
                append(sessionID, reply->first, reply->second);
            sending = false;
        });
    }
};

// A progress block as a model ends its reply with.
inline QString goalProgressBlock(const QString &status, const QString &evidence = QStringLiteral("index.html written"))
{
    return QStringLiteral("<quillmere_progress>{\"status\":\"") + status
        + QStringLiteral("\",\"summary\":\"Did the step.\",\"evidence\":[\"") + evidence
        + QStringLiteral("\"],\"blockerKey\":null}</quillmere_progress>");
}

// A goal discussion with an approved plan attached to the fake controller's goal, run through a
// fake state object, with every status line the model shows recorded.
class GoalRunFixture : public GoalCenterTest
{
protected:
    // Stores the discussion's plan (`steps`, its output at `location`, then `change`) and selects it.
    void prepare(const QString &location, std::initializer_list<Step> steps = {Step::inProgress, Step::pending},
                 const std::function<void(GoalExecutionPlan &)> &change = {})
    {
        GoalExecutionPlan plan = approvedPlan(session, QStringLiteral("goal-1"), steps);
        plan.output.location = location;
        if (change)
            change(plan);
        store(plan);
        host->append(session, QStringLiteral("assistant"), QStringLiteral("Hello."));
        select(session);
        QObject::connect(&model(), &GoalCenterModel::statusMessageChanged, &model(),
                         [this] { statuses.append(model().statusMessage()); });
    }
    void runToItsEnd(bool starting = true)
    {
        model().startContinuousRun(host, starting);
        ASSERT_TRUE(model().continuousRunEnabled());
        ASSERT_TRUE(MainThreadWait::until([&] { return !model().continuousRunEnabled() && !model().isBusy(); }));
        // Whatever the ending still had queued.
        MainThreadWait::until([] { return false; }, 50);
    }

    const QString session = QStringLiteral("quillmere-ui-chat-run");
    std::shared_ptr<FakeGoalRunHost> host = std::make_shared<FakeGoalRunHost>();
    QStringList statuses;
};
