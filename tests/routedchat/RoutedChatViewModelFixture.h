/*
 * Drives a RoutedChatViewModel without a real router, real settings or real waiting. make() builds
 * the model over in-memory preferences, a private thread pool, two clocks and a scripted service,
 * whose calls are counted on arrival, may wait at a gate, and are then answered by replaceable
 * functions. Tests move time with elapse(), which runs the pauses that have ended, and let worker
 * answers arrive with settle() or until(). A held call must be released before settle(), which
 * waits for the pool to become idle.
 */
#pragma once

#include "routedchat/RoutedChatError.h"
#include "routedchat/RoutedChatViewModel.h"

#include "routedchat/RoutedChatSamples.h"
#include "support/MainThreadWait.h"

#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtTest/QAbstractItemModelTester>

#include <future>
#include <map>
#include <memory>

// A scripted router service: every call is counted and answered by the test's script, on the worker
// that runs it. A call can be held until the test releases it, to show what happens meanwhile.
class ScriptedRoutedService : public RoutedChatOperations
{
public:
    // These values key both the counters and the gates. releaseAll() lists them by hand, so a new
    // one must be added there too, or a held call of that kind would block the fixture's
    // destructor.
    enum Call { models, classification, chat, recovery, setupCall, gpt6 };

    // Workers call these functions without taking the mutex, so a test should replace one before
    // starting work that may use it.
    std::function<QList<RoutedModelOption>()> onModels = [] { return routedSampleOptions(); };
    std::function<RoutedDecision(const QString &, const std::optional<QString> &)> onClassify =
        [](const QString &, const std::optional<QString> &) { return routedSampleDecision(); };
    std::function<RoutedChatReply(const QString &, const QString &)> onSend = [](const QString &, const QString &model) {
        return RoutedChatReply{.text = QStringLiteral("Hello back"), .actualModelID = model, .inputTokens = 12,
                               .outputTokens = 3, .modelMatched = true};
    };
    std::function<RoutedChatRecovery()> onRecover = [] { return RoutedChatRecovery{.kind = RoutedChatRecovery::Kind::running}; };
    std::function<void(const RoutedChatService::Report &)> onSetup = [](const RoutedChatService::Report &) {};
    std::function<void()> onGPT6 = [] {};

    static QList<RoutedModelOption> routedSampleOptions()
    {
        QList<RoutedModelOption> options;
        for (const QString &id : routedSampleAvailable)
            options.append({.id = id, .name = id, .source = QStringLiteral("Cloud / OAuth")});
        // Sorting by ID gives a fixed order whatever the order of the sample container.
        std::sort(options.begin(), options.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
        return options;
    }

    int count(Call call) const
    {
        QMutexLocker lock(&m_mutex);
        return m_counts.contains(call) ? m_counts.at(call) : 0;
    }
    QStringList classified() const
    {
        QMutexLocker lock(&m_mutex);
        return m_classified;
    }
    // Each entry holds the prompt, model ID and session ID, in that order.
    QList<QStringList> chats() const
    {
        QMutexLocker lock(&m_mutex);
        return m_chats;
    }

    // The next calls of this kind wait until release().
    void hold(Call call)
    {
        QMutexLocker lock(&m_mutex);
        auto gate = std::make_shared<Gate>();
        // A shared future lets several workers wait at the same gate, and each takes its own copy.
        gate->opened = gate->promise.get_future().share();
        m_gates[call] = gate;
    }
    void release(Call call)
    {
        QMutexLocker lock(&m_mutex);
        // Releasing a kind that is not held does nothing. Clearing the gate afterwards lets later
        // calls pass and keeps set_value() from running twice on one promise, which would throw.
        if (auto gate = m_gates[call]) {
            gate->promise.set_value();
            m_gates[call] = nullptr;
        }
    }
    void releaseAll()
    {
        // The mutex is not recursive and release() takes it itself, so it must not be locked
        // around this loop.
        for (Call call : {models, classification, chat, recovery, setupCall, gpt6})
            release(call);
    }

    QList<RoutedModelOption> availableChatModels() override
    {
        enter(models);
        return onModels();
    }
    RoutedDecision classify(const QString &prompt, const std::optional<QString> &prior) override
    {
        enter(classification, {prompt});
        return onClassify(prompt, prior);
    }
    RoutedChatReply send(const QString &prompt, const QString &modelID, const QString &sessionID) override
    {
        enter(chat, {prompt, modelID, sessionID});
        return onSend(prompt, modelID);
    }
    RoutedChatRecovery recoverPendingReply(const QString &, const QDateTime &, const QString &) override
    {
        enter(recovery);
        return onRecover();
    }
    void setup(const RoutedChatService::Report &report) override
    {
        enter(setupCall);
        onSetup(report);
    }
    void enableGPT6Options() override
    {
        enter(gpt6);
        onGPT6();
    }

private:
    // Counts the call before waiting, so a test can see that a held call has arrived. The gate is
    // copied under the lock but waited on after it is dropped; otherwise release() could never get
    // the mutex to open it.
    void enter(Call call, const QStringList &arguments = {})
    {
        std::shared_future<void> gate;
        {
            QMutexLocker lock(&m_mutex);
            ++m_counts[call];
            if (call == classification)
                m_classified.append(arguments.value(0));
            if (call == chat)
                m_chats.append(arguments);
            if (m_gates[call])
                gate = m_gates[call]->opened;
        }
        if (gate.valid())
            gate.wait();
    }

    struct Gate
    {
        std::promise<void> promise;
        std::shared_future<void> opened;
    };

    mutable QMutex m_mutex;
    std::map<Call, int> m_counts;
    std::map<Call, std::shared_ptr<Gate>> m_gates;
    QStringList m_classified;
    QList<QStringList> m_chats;
};

// A routed chat state object over in-memory preferences, the scripted service, its own workers and
// two clocks the test moves: the pause's timers fire only when the test lets time pass.
struct RoutedViewModelFixture : ::testing::Test
{
    // Members are destroyed in reverse order, so the model goes before the preferences and workers
    // it holds plain pointers to.
    std::unique_ptr<platform::Preferences> preferences = platform::Preferences::makeInMemory();
    std::shared_ptr<ScriptedRoutedService> service = std::make_shared<ScriptedRoutedService>();
    QThreadPool workers;
    platform::ReferenceDate wallClock{800000000.25};
    qint64 monotonicMs = 0;
    struct Timer
    {
        qint64 due;
        // Becomes null when the context object is destroyed, and elapse() then drops the callback
        // instead of running it.
        QPointer<QObject> context;
        std::function<void()> then;
    };
    std::shared_ptr<QList<Timer>> timers = std::make_shared<QList<Timer>>();
    std::unique_ptr<RoutedChatViewModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // Several threads, so that a call held at its gate does not stop other calls from running.
    RoutedViewModelFixture() { workers.setMaxThreadCount(6); }
    ~RoutedViewModelFixture() override
    {
        // Gates open first, because waitForDone() would never return while a worker waits at one.
        service->releaseAll();
        workers.waitForDone();
    }

    // Calling this again acts as a restart over the same preferences; references from an earlier
    // call dangle. The tester goes first, since it watches the old model's list.
    RoutedChatViewModel &make()
    {
        tester.reset();
        model.reset();
        RoutedChatViewModel::Dependencies dependencies{
            .service = service,
            .preferences = preferences.get(),
            .now = [this] { return wallClock; },
            .pause = [this](std::chrono::milliseconds wait, QObject *context, std::function<void()> then) {
                // Records the pause instead of starting a timer: 2000 ms asked for at 500 is due
                // at 2500.
                timers->append({monotonicMs + wait.count(), context, std::move(then)});
            },
            .workers = &workers,
        };
        model = std::make_unique<RoutedChatViewModel>(dependencies);
        // Fatal mode aborts the run as soon as the list breaks the rules of an item model, such as
        // a wrong row insertion.
        tester = std::make_unique<QAbstractItemModelTester>(model->turnList(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *model;
    }

    // Lets `ms` pass on both clocks, firing the pauses that end meanwhile.
    void elapse(qint64 ms)
    {
        // The clocks jump to the end first. With a 1000 ms pause, elapse(1500) runs its callback
        // at 1500, and a 200 ms pause started there is due at 1700, so it stays for a later call.
        monotonicMs += ms;
        wallClock = wallClock.addingSeconds(double(ms) / 1000);
        for (qsizetype index = 0; index < timers->size();) {
            if (timers->at(index).due <= monotonicMs) {
                // Taken out before it runs, as the callback may append new pauses. The index stays
                // put because the next entry moves into this place.
                Timer timer = timers->takeAt(index);
                if (timer.context)
                    timer.then();
            } else {
                ++index;
            }
        }
    }

    // Delivers the workers' answers until nothing runs.
    void settle()
    {
        // Repeated because handling a delivered answer can start more work. A failed wait ends
        // this function but not the test that called it.
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(MainThreadWait::until([this] {
                return workers.activeThreadCount() == 0 && !model->isBusy() && !model->isRefreshing()
                       && !model->isSettingUp() && !model->isEnablingGPT6();
            }));
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
    }
    // Delivers answers until `done` holds.
    void until(const std::function<bool()> &done) { ASSERT_TRUE(MainThreadWait::until(done)); }

    // A ready router with the sample models.
    RoutedChatViewModel &makeReady()
    {
        make();
        model->refresh();
        settle();
        EXPECT_TRUE(model->routerReady());
        return *model;
    }

    QJsonObject stored() const
    {
        // A missing or unparsable value gives an empty object rather than a failure.
        return QJsonDocument::fromJson(preferences->value(QStringLiteral("quillmere.routedChat.beta.v1")).toByteArray())
            .object();
    }
};
