#pragma once

#include "platform/ChildProcess.h"
#include "support/MainThreadWait.h"

#include <QtCore/QFile>
#include <QtCore/QString>

// Starts tests/fakes/stub-model-server, an OpenAI-style model server on a free loopback port. It
// prints its port first, into a file below `home` that this reads. Returns the port, or 0 when the
// server did not start or name its port within 10 seconds.
inline int startStubModelServer(platform::ChildProcess &stub, const QString &home)
{
    const QString portFile = home + QStringLiteral("/stub-port.txt");
    QFile(portFile).open(QIODevice::WriteOnly);
    platform::ChildProcess::Options options;
    options.program = QStringLiteral(QUILLMERE_TEST_FAKES_DIR "/stub-model-server");
    options.output = platform::ChildProcess::Output::File;
    options.outputFile = portFile;
    if (!stub.start(options))
        return 0;
    int port = 0;
    MainThreadWait::until([&] {
        QFile file(portFile);
        return file.open(QIODevice::ReadOnly) && (port = file.readLine().trimmed().toInt()) > 0;
    }, 10000);
    return port;
}
