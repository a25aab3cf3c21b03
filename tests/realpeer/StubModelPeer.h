#pragma once

#include "platform/ChildProcess.h"
#include "platform/Preferences.h"
#include "realpeer/SupervisedGatewayPeerTest.h"
#include "support/MainThreadWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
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

    // Starts the server (with `serverOptions`, as startServer) and makes it the tool's "lmstudio"
    // provider and the agents' default model. `openclaw` runs the tool with the given arguments.
    // Fails the test (fatally) when the server does not start or the tool refuses the configuration.
    void start(const QString &home,
               const std::function<platform::ChildProcess::Collected(const QStringList &)> &openclaw,
               const QStringList &serverOptions = {})
    {
        ASSERT_NO_FATAL_FAILURE(startServer(home, serverOptions));
        const QString provider
            = QStringLiteral(R"({"baseUrl":"http://127.0.0.1:%1/v1","api":"openai-completions","params":{"preload":false},"models":[{"id":"stub/qm-test","name":"QM Stub","contextWindow":32768,"maxTokens":1024}]})")
                  .arg(port);
        // One call for both: each start of the tool costs seconds of a processor.
        const QString batch = QStringLiteral(R"([{"path":"models.providers.lmstudio","value":%1},)"
                                             R"({"path":"agents.defaults.model","value":"lmstudio/stub/qm-test"}])")
                                  .arg(provider);
        const auto set = openclaw({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("--batch-json"), batch});
        ASSERT_EQ(set.exitStatus, 0) << platform::ChildProcess::decode(set.output + set.errors).toStdString();
    }

    // A fake `lms` at `path` (its folder made) that has `model` downloaded and loaded with a 32K
    // context, as LM Studio's command line lists them. Fails the test (fatally) when it cannot be
    // written.
    static void writeFakeLMStudio(const QString &path, const QString &model)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "case \"$1\" in\n"
                                    "  ls) printf 'LLM    PARAMS    ARCH    SIZE    DEVICE\\n%1    4B    qwen3    2.50 GB    Local\\n' ;;\n"
                                    "  ps) printf 'IDENTIFIER    MODEL    STATUS    SIZE    CONTEXT\\n%1    %1    IDLE    2.50GB    32768\\n' ;;\n"
                                    "  get) echo 'Download completed' ;;\n"
                                    "esac\n"
                                    "exit 0\n")
                         .arg(model)
                         .toUtf8());
        script.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
