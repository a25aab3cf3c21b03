#pragma once

#include "goals/OpenClawGoalBridge.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

// A bridge whose Node is the fake goal controller, in a temporary home without an OpenClaw
// service; the controller's records and scenario are in the home's "controller" folder.
class GoalBridgeTest : public ::testing::Test
{
protected:
    GoalBridgeTest()
    {
        QDir().mkpath(folder());
        QFile::link(QStringLiteral(QUILLMERE_TEST_FAKES_DIR "/fake-goal-controller"), folder() + QStringLiteral("/node"));
        QFile script(scriptPath());
        script.open(QIODevice::WriteOnly);
    }

    QString folder() const { return home.filePath(QStringLiteral("controller")); }
    QString scriptPath() const { return folder() + QStringLiteral("/goal-controller.mjs"); }

    platform::Environment environment() const
    {
        return {{QStringLiteral("PATH"), folder() + QStringLiteral(":/usr/bin:/bin")},
                {QStringLiteral("HOME"), home.path()},
                {QStringLiteral("FAKE_GOAL_CONTROLLER_DIR"), folder()}};
    }

    // The bridge waits `lineTimeout` seconds for each line, as it stands when the wait begins, and
    // `startTimeout` for a controller to come up.
    OpenClawGoalBridge::Surroundings surroundings()
    {
        return {[this] { return home.path(); }, [this] { return environment(); },
                [this]() -> std::optional<QString> {
                    if (scriptMissing)
                        return std::nullopt;
                    return scriptPath();
                },
                [this] { return lineTimeout.load(); }, [this] { return startTimeout.load(); }};
    }

    void scenario(const QByteArray &text) const
    {
        QFile file(folder() + QStringLiteral("/scenario"));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }

    QList<QByteArray> lines(const QString &name) const
    {
        QFile file(folder() + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> result = file.readAll().split('\n');
        result.removeAll(QByteArray());
        return result;
    }
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> result;
        for (const QByteArray &line : lines(QStringLiteral("requests")))
            result.append(QJsonDocument::fromJson(line).object());
        return result;
    }
    pid_t lastControllerPid() const { return lines(QStringLiteral("starts")).constLast().split(' ').first().toInt(); }

    static OpenClawGoalBridge::Request request(const QString &action, const std::optional<QString> &note = std::nullopt)
    {
        OpenClawGoalBridge::Request request;
        request.action = action;
        request.sessionKey = QStringLiteral("agent:main:explicit:abc-goal");
        request.note = note;
        return request;
    }

    static QString failure(const QFuture<OpenClawGoalBridge::Reply> &future)
    {
        try {
            future.result();
        } catch (const OpenClawGoalBridgeError &error) {
            return error.message();
        }
        return QStringLiteral("<succeeded>");
    }

    TemporaryHome home;
    bool scriptMissing = false;
    // Long enough for a controller on a busy machine: a test shortens it only around a wait it
    // expects to run out (read on the bridge's thread).
    std::atomic<double> lineTimeout = 120;
    std::atomic<double> startTimeout = 120;
};

inline const QString goalStoppedText = QStringLiteral("OpenClaw Goal controller stopped unexpectedly.");
inline const QString goalTimedOutText = QStringLiteral(
    "OpenClaw Goal control timed out. The operation may have committed; refresh its state before retrying.");

inline bool goalProcessGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

