/*
 * Launches the stub model server, learns its port from the file that receives its output, and then
 * has the tool store that address as its "lmstudio" provider and choose the default model.
 */
#include "realpeer/StubModelServer.h"

#include "realpeer/RealPeer.h"
#include "support/MainThreadWait.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

void StubModelServer::start(const QString &home, const OpenClawRunner &openclaw)
{
    // The server prints its port first, into a file the test reads.
    const QString portFile = home + QStringLiteral("/stub-port.txt");
    // Opening for writing empties the file, so a port left by an earlier start in this home is not
    // read as the new one.
    QFile(portFile).open(QIODevice::WriteOnly);
    platform::ChildProcess::Options options;
    options.program = QStringLiteral(QUILLMERE_TEST_FAKES_DIR "/stub-model-server");
    options.output = platform::ChildProcess::Output::File;
    options.outputFile = portFile;
    ASSERT_TRUE(m_process.start(options));
    // An empty line converts to 0, which keeps the wait going until a port is there or 10 seconds
    // have passed.
    ASSERT_TRUE(MainThreadWait::until([&] {
        QFile file(portFile);
        return file.open(QIODevice::ReadOnly) && (m_port = file.readLine().trimmed().toInt()) > 0;
    }, 10000));
    const QString provider =
        QStringLiteral(R"({"baseUrl":"http://127.0.0.1:%1/v1","api":"openai-completions","params":{"preload":false},"models":[{"id":"stub/qm-test","name":"QM Stub","contextWindow":32768,"maxTokens":1024}]})")
            .arg(m_port);
    // The model name gets its own quotes because a bare name is not valid JSON.
    const QStringList settings[] = {
        {QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("models.providers.lmstudio"), provider,
         QStringLiteral("--strict-json")},
        {QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("agents.defaults.model"),
         QLatin1Char('"') + model + QLatin1Char('"'), QStringLiteral("--strict-json")},
    };
    for (const QStringList &arguments : settings) {
        const platform::ChildProcess::Collected set = openclaw(arguments);
        ASSERT_EQ(set.exitStatus, 0) << RealPeer::printed(set).toStdString();
    }
}
