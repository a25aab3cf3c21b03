/*
 * Derives what the Goals screen displays from four controllers and the goal model, and keeps the
 * few cached parts in step with them. Each setter links the new object's signals, renews the
 * caches that depend on it and only then announces the change, so views that read back on the
 * signal find current values. Showing the screen starts a chain of asynchronous steps, and the
 * deliverable is checked on a worker. Both use generation counters, so a late answer from an
 * earlier showing or check has no effect.
 */
#include "goals/views/GoalCenterScreenModel.h"

#include "platform/WorkerCall.h"

#include <QtCore/QThreadPool>

using namespace GoalScreenRules;

GoalCenterScreenModel::GoalCenterScreenModel(QObject *parent)
    : QObject(parent)
{
    // The active goal's age keeps counting while the screen is shown.
    m_ageTimer.setInterval(30 * 1000);
    // The timer is only wired here; it ticks every 30 seconds between shown() and hidden().
    connect(&m_ageTimer, &QTimer::timeout, this, &GoalCenterScreenModel::ageChanged);
    // The deliverable may be written in the middle of a long turn: the badge does not wait for it.
    connect(&m_ageTimer, &QTimer::timeout, this, &GoalCenterScreenModel::checkOutput);
}

void GoalCenterScreenModel::setState(GoalsController *state)
{
    using G = GoalsController;
    // When relink() returns false, the setter stops without refreshing or announcing anything.
    if (!m_state.relink(state, {&G::selectedChatModelChanged, &G::readinessInputsChanged}, this,
                        &GoalCenterScreenModel::changed))
        return;
    if (state)
        connect(state, &G::selectedChatModelChanged, this, &GoalCenterScreenModel::updateChoices);
    updateChoices();
    emit stateChanged();
    emit changed();
}

void GoalCenterScreenModel::setChat(ChatController *chat)
{
    if (!m_chat.relink(chat))
        return;
    if (chat) {
        connect(chat, &ChatController::chatSessionsChanged, this, &GoalCenterScreenModel::updateSessions);
        connect(chat, &ChatController::chatIsSendingChanged, this, &GoalCenterScreenModel::followChatSending);
    }
    // The flag starts from the chat's present state, so a chat handed over in the middle of a send
    // still counts as ended when that send finishes, and an idle one does not.
    m_lastChatIsSending = chat && chat->chatIsSending();
    updateSessions();
    emit chatChanged();
    emit changed();
}

void GoalCenterScreenModel::setModels(ModelsController *models)
{
    using M = ModelsController;
    if (!m_models.relink(models,
                         {&M::inferenceModeChanged, &M::modelsApplyInProgressChanged, &M::hasExistingOpenClawSetupChanged,
                          &M::cloudProviderAuthConfiguredChanged, &M::openRouterKeyVerifiedChanged,
                          &M::openRouterApiKeyChanged, &M::selectedOpenRouterModelChanged},
                         this, &GoalCenterScreenModel::changed))
        return;
    // The choices are read through the goals controller, not from this object; its signal only
    // says when to read them again.
    if (models)
        connect(models, &M::inferenceModeChanged, this, &GoalCenterScreenModel::updateChoices);
    updateChoices();
    emit modelsChanged();
    emit changed();
}

void GoalCenterScreenModel::setLocalModels(LocalModelsController *localModels)
{
    using L = LocalModelsController;
    if (!m_localModels.relink(localModels,
                              {&L::localLMStudioSetupInProgressChanged, &L::activeLocalLMStudioModelChanged,
                               &L::activeLocalLMStudioContextChanged, &L::selectedLocalLMStudioModelChanged,
                               &L::localLMStudioModelsChanged, &L::remoteLocalModelCandidatesChanged,
                               &L::detectedHardwareProfileChanged},
                              this, &GoalCenterScreenModel::changed))
        return;
    if (localModels)
        connect(localModels, &L::localLMStudioModelsChanged, this, &GoalCenterScreenModel::updateChoices);
    updateChoices();
    emit localModelsChanged();
    emit changed();
}

void GoalCenterScreenModel::setGoal(GoalCenterModel *goal)
{
    if (goal == m_goal)
        return;
    // All connections from the old goal model are cut at once, including the lambda on
    // planChanged, which could not be disconnected by name.
    if (m_goal)
        disconnect(m_goal, nullptr, this, nullptr);
    m_goal = goal;
    if (goal) {
        using G = GoalCenterModel;
        for (const auto change : {&G::selectedChatSessionIDChanged, &G::projectNameChanged, &G::objectiveChanged,
                                  &G::snapshotChanged, &G::statusMessageChanged, &G::isBusyChanged,
                                  &G::isGeneratingPlanChanged, &G::continuousRunEnabledChanged})
            connect(goal, change, this, &GoalCenterScreenModel::changed);
        // A run announces each of its steps (the goal read, the turn, the checkpoint): the
        // deliverable it writes is looked for again at each, not only when the location changes.
        for (const auto step : {&G::snapshotChanged, &G::statusMessageChanged, &G::continuousRunEnabledChanged})
            connect(goal, step, this, &GoalCenterScreenModel::checkOutput);
        connect(goal, &G::planChanged, this, [this] {
            updateSteps();
            checkOutput();
            emit changed();
            // A plan stored or removed changes the discussions that can be reopened. The goal model
            // may store the plan just after announcing it, so the store is read once it has.
            if (!m_sessionsUpdatePending) {
                // The flag folds a burst into one read: three plan changes before the event loop
                // runs again queue a single updateSessions(). It is cleared before that read, so a
                // change made during it can queue another.
                m_sessionsUpdatePending = true;
                QMetaObject::invokeMethod(this, [this] {
                    m_sessionsUpdatePending = false;
                    updateSessions();
                }, Qt::QueuedConnection);
            }
        });
        // Choosing another discussion also re-reads the list, apart from the queued read that
        // follows a plan change.
        connect(goal, &G::selectedChatSessionIDChanged, this, &GoalCenterScreenModel::updateSessions);
    }
    updateSteps();
    updateSessions();
    emit goalChanged();
    emit changed();
}

GoalCenterScreenModel::Actions GoalCenterScreenModel::actions() const
{
    // A replaced set is used whole, with no fallback to the defaults for members left empty, so
    // callers test each function before calling it.
    if (m_actions)
        return *m_actions;
    Actions real;
    real.refreshRuntimeSnapshot = [state = QPointer<GoalsController>(m_state.get())] {
        if (state)
            state->core()->refreshRuntimeSnapshot();
    };
    real.applyChatModel = [state = QPointer<GoalsController>(m_state.get())] {
        if (state)
            state->applySelectedChatModel();
    };
    return real; // `open` stays empty: the opener runs on a worker (revealOutput)
}

std::shared_ptr<GoalRunHost> GoalCenterScreenModel::host() const
{
    // Null while no goals controller is set; the host is asked for at each use and not stored
    // here.
    return m_state ? m_state->goalRunHost() : nullptr;
}

// --- The screen's life

void GoalCenterScreenModel::shown()
{
    m_ageTimer.start();
    checkOutput(); // the deliverable may have appeared while the screen was away
    // The new number makes any chain still waiting from an earlier showing stop at its next step.
    appearStep(++m_appearGeneration, 0);
}

void GoalCenterScreenModel::hidden()
{
    ++m_appearGeneration;
    m_ageTimer.stop();
}

void GoalCenterScreenModel::appearStep(quint64 generation, int step)
{
    // Checked at every step, because the screen may have been hidden or an object removed while
    // the previous step was waiting. The chain then simply ends and only another shown() starts it
    // again.
    if (generation != m_appearGeneration || !m_goal || !m_state || !m_chat)
        return;
    // The callback carries its own generation and step number: step 0 leads to 1, 1 to 2, and the
    // call with 3 falls to the default case and ends the chain. The guard covers an answer that
    // comes after this object is destroyed.
    const auto next = [this, generation, step, guard = QPointer<GoalCenterScreenModel>(this)] {
        if (guard)
            appearStep(generation, step + 1);
    };
    switch (step) {
    case 0:
        if (const auto refresh = actions().refreshRuntimeSnapshot)
            refresh();
        // The refresh action takes no callback, so the next step follows as soon as its call
        // returns.
        return next();
    case 1: {
        // A stored selection is loaded only when its discussion and its plan both still exist.
        const QString id = m_goal->selectedChatSessionID();
        const std::optional<ChatSession> session = GoalScreenRules::selectedSession(m_chat->normalChatSessions(), id);
        // Here the goal model calls next itself once it has selected the session; the fresh form
        // below has nothing to wait for and goes on directly.
        if (session && m_goal->storedPlan(id))
            return m_goal->selectSession(session->id, session->title, next);
        m_goal->beginNewGoal();
        return next();
    }
    case 2:
        return m_goal->reconcileLatestCheckpoint(host(), next);
    default:
        return;
    }
}

void GoalCenterScreenModel::followChatSending()
{
    // The chat announces every assignment; only an end of sending re-reads the goal.
    const bool sending = m_chat && m_chat->chatIsSending();
    // Compares with the previous value to find the falling edge: the announcements true, true,
    // false refresh the goal once, at the last, and a repeated false does nothing more than emit
    // changed.
    const bool ended = m_lastChatIsSending && !sending;
    m_lastChatIsSending = sending;
    if (ended && m_goal)
        m_goal->refresh();
    if (ended)
        checkOutput();
    emit changed();
}

void GoalCenterScreenModel::updateSessions()
{
    QVariantList sessions;
    if (m_chat && m_goal) {
        const QList<ChatSession> found =
            GoalScreenRules::existingGoalSessions(m_chat->normalChatSessions(), m_goal->storedPlanSessionIDs());
        for (const ChatSession &session : found)
            sessions.append(QVariantMap{{QStringLiteral("id"), session.id}, {QStringLiteral("title"), session.title}});
    }
    // sessionsChanged is held back when ids, titles and order are all the same, so the picker's
    // list is not replaced for nothing. changed is emitted either way, since other texts, such as
    // the selected title, also come from the chat's sessions.
    if (sessions != m_existingGoalSessions) {
        m_existingGoalSessions = sessions;
        emit sessionsChanged();
    }
    emit changed();
}

void GoalCenterScreenModel::updateChoices()
{
    // Without a goals controller the picker is emptied and does not keep the previous controller's
    // models.
    m_modelChoices.setChoices(m_state ? m_state->availableChatModels() : QList<OpenRouterModel>());
}

void GoalCenterScreenModel::updateSteps()
{
    // Mixing the plan with nullopt makes the expression a temporary optional, which the const
    // reference keeps alive to the end of the function.
    const auto &plan = m_goal ? m_goal->plan() : std::nullopt;
    // Only a draft fills the editable rows; approving or removing the plan empties them.
    m_draftSteps.setSteps(plan && !plan->approvedAt ? plan->steps : QList<GoalPlanStep>());
}

void GoalCenterScreenModel::checkOutput()
{
    const auto &plan = m_goal ? m_goal->plan() : std::nullopt;
    // Only an approved plan has its deliverable looked for. Leaving that state cancels the check
    // under way by number and withdraws the badge's answer, with a signal only if there was one.
    if (!plan || !plan->approvedAt) {
        ++m_outputCheckGeneration; // a check under way answers for a plan no longer shown
        m_outputCheckRunning = false;
        m_outputCheckAgain = false;
        if (m_outputCheck) {
            m_outputCheck.reset();
            emit outputCheckChanged();
        }
        return;
    }
    // One check at a time: the changes that come while one runs are answered by one more after it.
    if (m_outputCheckRunning) {
        // However many requests arrive during a check, they leave this one flag set and cause one
        // further check.
        m_outputCheckAgain = true;
        return;
    }
    // Set before the work starts and cleared only by the answer with the current number, or by the
    // branch above when no approved plan is left.
    m_outputCheckRunning = true;
    // The location may sit on a network volume: the check never runs on the main thread.
    const quint64 generation = ++m_outputCheckGeneration;
    // The worker gets its own copy, so later edits to the plan cannot change what it is reading.
    const GoalOutputContract contract = plan->output;
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(),
                                                     [contract] { return GoalOutputVerifier::verify(contract).kind; }),
                             [this, generation, location = contract.location](GoalOutputVerification::Kind kind) {
                                 // An outdated answer returns before touching the flags, because
                                 // by now they may belong to a newer check.
                                 if (generation != m_outputCheckGeneration)
                                     return;
                                 // Must come before the repeat below; otherwise checkOutput()
                                 // would find a check running and only set the flag again.
                                 m_outputCheckRunning = false;
                                 const auto &plan = m_goal ? m_goal->plan() : std::nullopt;
                                 // An answer for a location since edited is not shown; the edit asked again.
                                 if (plan && plan->output.location == location && m_outputCheck != kind) {
                                     // An empty optional differs from every kind, so the first
                                     // answer is always announced, while a later equal one is not.
                                     m_outputCheck = kind;
                                     emit outputCheckChanged();
                                 }
                                 // The flag is cleared before the repeat begins, so requests that
                                 // arrive during the repeat are noted afresh.
                                 if (std::exchange(m_outputCheckAgain, false))
                                     checkOutput();
                             });
}

// --- Derived

GoalScreenRules::Flags GoalCenterScreenModel::flags() const
{
    // Collects in one place the inputs of the enabling rules; a missing object leaves its fields
    // at their defaults.
    Flags flags;
    if (m_chat)
        flags.chatIsSending = m_chat->chatIsSending();
    if (m_state)
        flags.canStart = m_state->goalRuntimeReadiness().canStart;
    if (m_goal) {
        flags.isBusy = m_goal->isBusy();
        flags.isGeneratingPlan = m_goal->isGeneratingPlan();
        flags.continuousRunEnabled = m_goal->continuousRunEnabled();
        flags.hasSelection = !m_goal->selectedChatSessionID().isEmpty();
    }
    return flags;
}

GoalRuntimeReadiness GoalCenterScreenModel::readiness() const
{
    return m_state ? m_state->goalRuntimeReadiness() : GoalRuntimeReadiness{};
}

std::optional<ChatSession> GoalCenterScreenModel::selectedSession() const
{
    if (!m_chat || !m_goal)
        return std::nullopt;
    // The qualified name is needed because this method hides the rule function of the same name.
    return GoalScreenRules::selectedSession(m_chat->normalChatSessions(), m_goal->selectedChatSessionID());
}

std::optional<ChatMessage> GoalCenterScreenModel::latestResult() const
{
    return GoalScreenRules::latestResult(selectedSession());
}

QString GoalCenterScreenModel::stage() const
{
    // There is no default case, so compilers that warn about unhandled enumerators will point here
    // when a stage is added; newGoal leaves the switch for the final return.
    switch (GoalScreenRules::stage(m_goal ? m_goal->plan() : std::nullopt, m_goal && m_goal->hasSnapshot())) {
    case Stage::planReview:
        return QStringLiteral("planReview");
    case Stage::activeGoal:
        return QStringLiteral("activeGoal");
    case Stage::newGoal:
        break;
    }
    return QStringLiteral("newGoal");
}

bool GoalCenterScreenModel::planRequired() const
{
    // True for a goal that exists in the runtime snapshot while no plan is held for it.
    return m_goal && m_goal->hasSnapshot() && !m_goal->hasPlan();
}

QString GoalCenterScreenModel::refreshLabel() const
{
    return m_goal && m_goal->isBusy() ? QStringLiteral("Checking") : QStringLiteral("Refresh");
}

QString GoalCenterScreenModel::selectedSessionTitle() const
{
    const auto session = selectedSession();
    return session ? session->title : QString();
}

int GoalCenterScreenModel::runtimeIndex() const
{
    // The same numbering that chooseRuntime() accepts; -1 means that no picker entry is current.
    return m_models ? int(m_models->inferenceMode()) : -1;
}

int GoalCenterScreenModel::modelIndex() const
{
    return m_state ? m_modelChoices.indexOf(m_state->selectedChatModel()) : -1;
}

bool GoalCenterScreenModel::showsRecommendation() const
{
    // The mode comes from the model choice and the verdict from the goals controller, so both must
    // be set for the offer to appear.
    return m_models && offersRecommendation(m_models->inferenceMode() == ModelsController::InferenceMode::Local, readiness());
}

QString GoalCenterScreenModel::recommendationLabel() const
{
    const auto recommendation = readiness().recommendation;
    return recommendation ? QStringLiteral("Use ") + *recommendation : QString();
}

bool GoalCenterScreenModel::recommendationEnabled() const
{
    // Off while either a model change is being applied or a local setup is running;
    // useRecommendation() tests this again before it acts.
    return m_models && m_localModels && !m_models->modelsApplyInProgress()
           && !m_localModels->localLMStudioSetupInProgress();
}

bool GoalCenterScreenModel::generateEnabled() const
{
    return m_goal && GoalScreenRules::generateEnabled(flags(), m_goal->projectName(), m_goal->objective());
}

QString GoalCenterScreenModel::stepCountText() const
{
    // Counts the draft rows, not the plan's steps, so it falls to 0 once the plan is approved.
    return QStringLiteral("%1 steps").arg(m_draftSteps.rowCount());
}

bool GoalCenterScreenModel::addStepEnabled() const
{
    // Seven rows still allow one more and eight do not, so adding steps from the screen stops at
    // eight.
    return m_draftSteps.rowCount() <= 7;
}

QString GoalCenterScreenModel::approvalIssue() const
{
    const auto &plan = m_goal ? m_goal->plan() : std::nullopt;
    // An empty text stands both for a plan with nothing to object to and for no plan at all;
    // approveEnabled() tells them apart by requiring a plan.
    return plan ? plan->approvalIssue().value_or(QString()) : QString();
}

bool GoalCenterScreenModel::approveEnabled() const
{
    const auto &plan = m_goal ? m_goal->plan() : std::nullopt;
    return plan && GoalScreenRules::approveEnabled(flags(), plan->approvalIssue());
}
