#include "tour/VirtualDisplay.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

using namespace std::chrono_literals;

VirtualDisplay::~VirtualDisplay()
{
    if (m_server && m_server->isStarted())
        m_server->stopGroup(5s);
}

bool VirtualDisplay::start(QString *error)
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (server.isEmpty()) {
        *error = QStringLiteral("Xvfb is not on the search path (Debian package xvfb; scripts/install-deps.sh installs it)");
        return false;
    }
    if (!m_folder.isValid()) {
        *error = QStringLiteral("no temporary folder: ") + m_folder.errorString();
        return false;
    }
    // A display number drawn at random from a high range, tried again when taken: a server that
    // chose the first free number itself could take one that another process namespace's server
    // holds, whose lock it cannot tell from a stale one. The server writes the number to descriptor
    // 3 once it takes connections.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const QString display = QStringLiteral(":%1").arg(QRandomGenerator::global()->bounded(400, 30000));
        const QString ready = m_folder.filePath(QStringLiteral("ready-%1").arg(attempt));
        const QString log = m_folder.filePath(QStringLiteral("server-%1.log").arg(attempt));
        QFile(log).open(QIODevice::WriteOnly);
        platform::ChildProcess::Options options;
        options.program = QStringLiteral("/bin/sh");
        options.arguments = {QStringLiteral("-c"),
                             QStringLiteral(R"(exec "$1" "$2" -screen 0 1600x1000x24 -nolisten tcp -displayfd 3 3>"$3")"),
                             QStringLiteral("sh"), server, display, ready};
        options.output = platform::ChildProcess::Output::File;
        options.outputFile = log;
        m_server.emplace();
        if (!m_server->start(options, error))
            return false;
        const QDeadlineTimer deadline(60s);
        while (m_server->isRunning() && !deadline.hasExpired()) {
            QFile file(ready);
            if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == display.mid(1).toLatin1()) {
                m_name = display;
                return true;
            }
            QThread::msleep(20);
        }
        QFile written(log);
        written.open(QIODevice::ReadOnly);
        *error = QStringLiteral("Xvfb %1 did not start: %2").arg(display, QString::fromLocal8Bit(written.readAll()));
        m_server->stopGroup(5s);
    }
    return false;
}
