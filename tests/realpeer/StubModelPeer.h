#pragma once

#include "platform/ChildProcess.h"
#include "platform/Preferences.h"
#include "realpeer/SupervisedGatewayPeerTest.h"
#include "support/MainThreadWait.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <functional>

// The stub model server on a loopback port, standing in for LM Studio, and the tool configured to
// run its agents on it ("lmstudio/stub/qm-test").
struct StubModelPeer
{
    platform::ChildProcess server;
    int port = 0;
    // The text of every completion request the server received, one JSON line each.
    QString requestLog;

    // Starts the server alone, with the server's own options after the request log; fails the
    // test (fatally) when it does not name its port in time.
    void startServer(const QString &home, const QStringList &serverOptions = {})
    {
        // The server prints its port first, into a file the test reads.
        const QString portFile = home + QStringLiteral("/stub-port.txt");
        QFile(portFile).open(QIODevice::WriteOnly);
        platform::ChildProcess::Options options;
        options.program = QStringLiteral(QUILLMERE_TEST_FAKES_DIR "/stub-model-server");
        requestLog = home + QStringLiteral("/stub-requests.jsonl");
        options.arguments = QStringList{requestLog} + serverOptions;
        options.output = platform::ChildProcess::Output::File;
        options.outputFile = portFile;
        QString startError;
        ASSERT_TRUE(server.start(options, &startError)) << "the stub model server (python3) could not start: "
                                                        << startError.toStdString();
        // Python's start on a loaded machine can take seconds; a server that ended says why.
        const bool named = MainThreadWait::until([&] {
            QFile file(portFile);
            return (file.open(QIODevice::ReadOnly) && (port = file.readLine().trimmed().toInt()) > 0) || server.hasExited();
        }, 90000);
        QFile written(portFile);
        written.open(QIODevice::ReadOnly);
        ASSERT_TRUE(named && port > 0) << (server.hasExited() ? "the stub model server ended: " : "the stub model server named no port in 90 s: ")
                                       << written.readAll().toStdString();
    }

    // Starts the server and makes it the tool's "lmstudio" provider and the agents' default model.
    // `openclaw` runs the tool with the given arguments. Fails the test (fatally) when the server
    // does not start or the tool refuses the configuration.
    void start(const QString &home,
               const std::function<platform::ChildProcess::Collected(const QStringList &)> &openclaw)
    {
        ASSERT_NO_FATAL_FAILURE(startServer(home));
        const QString provider
            = QStringLiteral(R"({"baseUrl":"http://127.0.0.1:%1/v1","api":"openai-completions","params":{"preload":false},"models":[{"id":"stub/qm-test","name":"QM Stub","contextWindow":32768,"maxTokens":1024}]})")
                  .arg(port);
        for (const QStringList &arguments :
             {QStringList{QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("models.providers.lmstudio"),
                          provider, QStringLiteral("--strict-json")},
              QStringList{QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("agents.defaults.model"),
                          QStringLiteral("\"lmstudio/stub/qm-test\""), QStringLiteral("--strict-json")}}) {
            const auto set = openclaw(arguments);
            ASSERT_EQ(set.exitStatus, 0) << platform::ChildProcess::decode(set.output + set.errors).toStdString();
        }
    }
};

// The supervised gateway's fixture with its agents on the stub model server.
class StubModelGatewayPeerTest : public SupervisedGatewayPeerTest
{
protected:
    void SetUp() override
    {
        SupervisedGatewayPeerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        stub.start(home(), [this](const QStringList &arguments) { return openclaw(arguments); });
    }

    StubModelPeer stub;
};

// A foreground gateway's fixture with its agents on the stub model server, the state object's
// preferences in memory, and no worker left running once a test ends.
class StubModelForegroundPeerTest : public GatewayPeerTest
{
protected:
    void SetUp() override
    {
        GatewayPeerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
        ASSERT_NO_FATAL_FAILURE(stub.start(home(), [this](const QStringList &arguments) { return openclaw(arguments); }));
    }
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        GatewayPeerTest::TearDown();
    }

    StubModelPeer stub;
};
