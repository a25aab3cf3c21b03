#pragma once

#include "commandcenter/AsyncCommandRunner.h"
#include "commandcenter/CommandCenterViewModel.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/FakeOpenClaw.h"
#include "support/MainThreadWait.h"
#include "support/ScopedServiceManager.h"
#include "support/TemporaryHome.h"

#include <QtCore/QThreadPool>
#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <memory>

// What a command centre copied, instead of the desktop's clipboard.
class RecordingClipboard : public TextClipboard
{
public:
    void setPlainText(const QString &text) override { copies.append(text); }
    QStringList copies;
};

// A command centre in a temporary home with a fake OpenClaw (its `node` answers every `openclaw`
// command, through the login shell and through the engine's gateway command alike), launchd as the
// service manager so that gateway commands run as written, a fake opener, and a clipboard that
// records. Workers still running are waited for before the home goes away.
class CommandCenterFixture : public testing::Test
{
protected:
    CommandCenterFixture()
    {
        openclaw.install(home);
        opener = &openclaw.tools().standIn(platform::Tool::Open, QStringLiteral("open"));
        opener->reply({});
        model = std::make_unique<CommandCenterViewModel>();
        model->setClipboard(clipboard);
        // The flows keep their order with shorter pauses.
        model->setTiming({.settleAfterStart = 300, .restartPause = 200, .monitoringInterval = 8000, .startingPoll = 100,
                          .startingLimit = 60000});
        tester = std::make_unique<QAbstractItemModelTester>(model->gatewayLogs(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    ~CommandCenterFixture() override
    {
        tester.reset();
        model.reset();
        settle();
    }

    static void settle()
    {
        CommandCenterViewModel::workers().waitForDone();
        AsyncCommandRunner::pool().waitForDone();
        QCoreApplication::processEvents();
    }
    static bool waitUntil(const std::function<bool()> &condition, int milliseconds = 30000)
    {
        return MainThreadWait::until(condition, milliseconds);
    }

    // The log as "LEVEL message" lines.
    QStringList logLines() const
    {
        QStringList lines;
        for (const CommandCenterLogEntry &entry : model->log().entries())
            lines.append(CommandCenterLogEntry::rawValue(entry.level) + QLatin1Char(' ') + entry.message);
        return lines;
    }
    bool logHas(const QString &line) const { return logLines().contains(line); }
    bool waitForLog(const QString &line, int milliseconds = 30000)
    {
        return waitUntil([this, line] { return logHas(line); }, milliseconds);
    }
    // Everything logged after the last line equal to `line`.
    QStringList logAfter(const QString &line) const
    {
        const QStringList lines = logLines();
        const qsizetype at = lines.lastIndexOf(line);
        return at < 0 ? QStringList() : lines.mid(at + 1);
    }

    // The gateway status answers: healthy, stopped, or failing otherwise.
    void statusAnswers(const QByteArray &status, int exitCode = 0)
    {
        openclaw.node().replyFirst({.arguments = {QStringLiteral("gateway"), QStringLiteral("status")}},
                                   {.output = status, .exitCode = exitCode});
    }
    static inline const QByteArray healthy = R"({"service": {"runtime": {"status": "running"}}, "rpc": {"ok": true}})";
    static inline const QByteArray stopped
        = R"({"service": {"runtime": {"status": "stopped"}}, "rpc": {"ok": false, "error": "connect ECONNREFUSED"}})";
    static inline const QByteArray failing
        = R"({"service": {"runtime": {"status": "running"}}, "rpc": {"ok": false, "error": "timeout"}})";

    void writeConfig(const QByteArray &json) const { home.write(QStringLiteral(".openclaw/openclaw.json"), json); }

    TemporaryHome home;
    CleanOpenClawEnvironment environment;
    ScopedServiceManager launchd{platform::GatewayServiceManagerKind::Launchd};
    FakeOpenClaw openclaw;
    FakeTool *opener = nullptr;
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
    std::unique_ptr<CommandCenterViewModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};
