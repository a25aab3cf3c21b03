/*
 * Stands in for LM Studio with a small HTTP server and a scripted `lms` whose `ps` output comes
 * from a file. The server thread parses each request, records it and picks a scripted answer. A
 * load answered with a 2xx status calls back into FakeLMStudio, which rewrites the `ps` file and,
 * if status reporting is on, the status answer. The scripted answers and recorded requests are
 * shared with the test thread under one mutex. The constructor needs the server running before it
 * can put the port into LMStudioSettings, and the destructor resets those settings before the
 * server member is destroyed.
 */
#include "FakeLMStudio.h"

#include "engine/LMStudioSettings.h"
#include "engine/ToolVersionAnswers.h"
#include "platform/FileSystem.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QByteArray psHeader = "IDENTIFIER    MODEL    STATUS    SIZE    CONTEXT\n";

// The length counts the body's bytes, so the client knows where the answer ends. `Connection:
// close` matches the disconnect that serve() makes after writing.
QByteArray httpResponse(const FakeLMStudio::Answer &answer)
{
    return "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\nContent-Type: application/json\r\n"
        + "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body;
}

} // namespace

// Lives on its own thread; the test thread reads and changes its tables under the lock.
class FakeLMStudio::Server
{
public:
    // The callback runs on the server's thread, not on the one that constructs this object.
    explicit Server(std::function<void(const QByteArray &loadBody)> onLoaded)
        : m_onLoaded(std::move(onLoaded))
    {
        m_thread.start();
        // Created without a parent because Qt moves only parentless objects to another thread. It
        // then decides where the calls invoked on it run.
        m_host = new QObject;
        m_host->moveToThread(&m_thread);
        // Runs on the server's thread while the constructor waits, so the port is known on return.
        // The thread must already be started, or this would wait forever.
        QMetaObject::invokeMethod(
            m_host,
            [this] {
                auto *server = new QTcpServer(m_host);
                // Port 0 lets the system pick a free one, so tests running side by side do not
                // collide.
                EXPECT_TRUE(server->listen(QHostAddress::LocalHost, 0));
                m_port = server->serverPort();
                // One signal may stand for several waiting connections, so the loop takes them
                // until none is left.
                QObject::connect(server, &QTcpServer::newConnection, server, [this, server] {
                    while (QTcpSocket *socket = server->nextPendingConnection())
                        serve(socket);
                });
            },
            Qt::BlockingQueuedConnection);
    }

    ~Server()
    {
        QObject *host = m_host;
        // The server and its sockets hang below the host and must be deleted on the thread they
        // live on. That needs a running event loop, so this comes before quit(). The wait() after
        // it matters too, as destroying a QThread that still runs aborts the program.
        QMetaObject::invokeMethod(host, [host] { delete host; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    quint16 port() const { return m_port; }

    void setLoadAnswers(const QList<Answer> &answers)
    {
        QMutexLocker locker(&m_lock);
        m_loadAnswers = answers;
    }
    void setModelsAnswer(const Answer &answer)
    {
        QMutexLocker locker(&m_lock);
        m_modelsAnswer = answer;
    }
    void setChatAnswer(const Answer &answer)
    {
        QMutexLocker locker(&m_lock);
        m_chatAnswer = answer;
    }
    void setStatusAnswer(const Answer &answer)
    {
        QMutexLocker locker(&m_lock);
        m_statusAnswer = answer;
    }
    // Takes the lock itself, as the setters do, so a caller must not already hold it.
    bool reportsStatus() const
    {
        QMutexLocker locker(&m_lock);
        return m_statusAnswer.has_value();
    }
    // Hands out a copy, which the test can walk while the server goes on recording.
    QList<Request> requests() const
    {
        QMutexLocker locker(&m_lock);
        return m_requests;
    }

private:
    void serve(QTcpSocket *socket)
    {
        // Shared with the readyRead handler, which keeps the bytes between calls and releases them
        // along with the socket's connection.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // TCP may split a request anywhere. Until the blank line after the headers has
            // arrived, the bytes stay in the buffer for the next readyRead.
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QList<QByteArray> headerLines = buffer->left(headerEnd).split('\n');
            // Stays 0 when the header is absent, as in a plain GET, so such a request is complete
            // at the blank line.
            qsizetype length = 0;
            for (const QByteArray &line : headerLines) {
                // Header names are not case-sensitive in HTTP. The 15 is the length of
                // "content-length:", and trimming drops the blank and the carriage return left by
                // splitting at '\n'.
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // The 4 is the "\r\n\r\n" itself. With the header end at 100 and a length of 20, the
            // request is complete at 124 bytes.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            const QList<QByteArray> requestLine = headerLines.first().trimmed().split(' ');
            Request request{QString::fromLatin1(requestLine.value(0)), QString::fromLatin1(requestLine.value(1)),
                            buffer->mid(headerEnd + 4, length), {}};
            for (const QByteArray &line : headerLines.mid(1))
                request.headers.append(line.trimmed());
            buffer->clear();
            const Answer answer = answerFor(request);
            // A silent answer leaves the connection open with nothing written, so the client waits
            // until its own limit ends it. The request has been recorded all the same.
            if (!answer.silent) {
                socket->write(httpResponse(answer));
                // Closes only after the pending bytes are written, so the answer is not cut short.
                socket->disconnectFromHost();
            }
        });
    }

    Answer answerFor(const Request &request)
    {
        Answer answer{200, "{\"data\":[]}"};
        {
            QMutexLocker locker(&m_lock);
            // Recorded before any route is matched, so requests that end in 404 show up as well.
            m_requests.append(request);
            if (request.path == QLatin1String("/v1/models"))
                return m_modelsAnswer.value_or(answer);
            if (request.path == QLatin1String("/api/v1/chat") && m_chatAnswer)
                return *m_chatAnswer;
            // Without a status answer this falls through to the 404 below.
            if (request.path == QLatin1String("/api/v1/models") && request.method == QLatin1String("GET") && m_statusAnswer)
                return *m_statusAnswer;
            if (request.path != QLatin1String("/api/v1/models/load"))
                return {404, "{\"error\":{\"message\":\"no such route\"}}"};
            answer = {200, "{}"};
            // Takes answers off the list while more than one is left. With 500 and 200 given, the
            // first load gets 500, and the second and all later ones get 200.
            if (!m_loadAnswers.isEmpty())
                answer = m_loadAnswers.size() > 1 ? m_loadAnswers.takeFirst() : m_loadAnswers.first();
        }
        // Outside the locked block on purpose: the callback calls reportsStatus() and
        // setStatusAnswer(), which take the same non-recursive mutex and would deadlock. It also
        // runs before the answer is sent, so a client that sees success already finds the model in
        // `lms ps`.
        if (answer.status >= 200 && answer.status < 300 && !answer.silent)
            m_onLoaded(request.body);
        return answer;
    }

    std::function<void(const QByteArray &)> m_onLoaded;
    QThread m_thread;
    QObject *m_host = nullptr;
    // Written once while the constructor waits and only read afterwards, which is why it needs no
    // lock.
    quint16 m_port = 0;
    mutable QMutex m_lock;
    QList<Answer> m_loadAnswers;
    // This and the next two stay empty until set. Empty means the route's default: an empty list
    // for the models, 404 for chat and status.
    std::optional<Answer> m_modelsAnswer;
    std::optional<Answer> m_chatAnswer;
    std::optional<Answer> m_statusAnswer;
    QList<Request> m_requests;
};

FakeLMStudio::Answer FakeLMStudio::Answer::fromFixture(int status, const char *name)
{
    QFile file(fixturePath(QStringLiteral("lmstudio/") + QLatin1String(name)));
    // A missing fixture fails the test but still returns an answer with an empty body. ASSERT_TRUE
    // cannot be used in a function that returns a value.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return {status, file.readAll()};
}

FakeLMStudio::FakeLMStudio()
    : m_psPath(m_tools.path() + QStringLiteral("/lms-ps.txt"))
{
    showNothingLoaded();
    m_server = std::make_unique<Server>([this](const QByteArray &body) {
        const QJsonObject load = QJsonDocument::fromJson(body).object();
        const QString model = load.value(QStringLiteral("model")).toString();
        const int context = load.value(QStringLiteral("context_length")).toInt();
        showLoaded(model, QString::number(context));
        // Skipped while status reporting is off, as setting an answer would turn the status
        // route's 404 into a 200.
        if (m_server && m_server->reportsStatus()) {
            const QJsonObject instance{{QStringLiteral("id"), model},
                                       {QStringLiteral("config"), QJsonObject{{QStringLiteral("context_length"), context}}}};
            const QJsonObject entry{{QStringLiteral("type"), QStringLiteral("llm")},
                                    {QStringLiteral("key"), model},
                                    {QStringLiteral("loaded_instances"), QJsonArray{instance}}};
            // Replaces the whole list, so the status names just the latest accepted load, as the
            // `ps` table does.
            m_server->setStatusAnswer(
                {200, QJsonDocument(QJsonObject{{QStringLiteral("models"), QJsonArray{entry}}}).toJson(QJsonDocument::Compact)});
        }
    });
    m_tools.putFirstOnPath();
    lms().reply({.arguments = {QStringLiteral("ps")}}, {.output = FakeOutput::file(m_psPath)});
    lms().reply({}); // server, unload and the rest succeed silently

    LMStudioSettings settings;
    settings.serverAddress = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()));
    settings.loadRequestLimit = 3s;
    settings.readinessRequestLimit = 3s;
    settings.settlePause = 0ms;
    LMStudioSettings::replace(settings);
}

FakeLMStudio::~FakeLMStudio()
{
    LMStudioSettings::reset();
}

void FakeLMStudio::answerLoads(const QList<Answer> &answers)
{
    m_server->setLoadAnswers(answers);
}

void FakeLMStudio::answerModels(const Answer &answer)
{
    m_server->setModelsAnswer(answer);
}

void FakeLMStudio::answerChat(const Answer &answer)
{
    m_server->setChatAnswer(answer);
}

void FakeLMStudio::reportLoadsInStatus()
{
    // The list is empty, but having an answer at all is what reportsStatus() tests, so later loads
    // will fill it in.
    m_server->setStatusAnswer({200, "{\"models\":[]}"});
}

QString FakeLMStudio::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port());
}

void FakeLMStudio::showLoaded(const QString &model, const QString &context)
{
    // The model's name fills both the identifier and the model column. Status and size are fixed
    // text, so only the name and the context vary.
    showProcessTable(psHeader + model.toUtf8() + "    " + model.toUtf8() + "    IDLE    2.50GB    " + context.toUtf8()
                     + "\n");
}

void FakeLMStudio::showNothingLoaded()
{
    showProcessTable(psHeader);
}

// The load callback gets here on the server's thread, possibly while a fake `lms ps` is reading.
// Writing atomically lets that reader see the old table or the new one, not half of each.
void FakeLMStudio::showProcessTable(const QByteArray &table)
{
    QString error;
    EXPECT_TRUE(platform::FileSystem::writeFileAtomically(m_psPath, table, 0600, &error)) << error.toStdString();
    // As when the user loads a model in LM Studio's own window: the next reader asks afresh rather
    // than being served the moment-old shared answer.
    ToolVersionAnswers::shared().clear();
}

QList<FakeLMStudio::Request> FakeLMStudio::requests() const
{
    return m_server->requests();
}

QList<QByteArray> FakeLMStudio::loadBodies() const
{
    QList<QByteArray> bodies;
    for (const Request &request : requests()) {
        // Refused and silent loads are included too, since recording comes before answering.
        if (request.path == QLatin1String("/api/v1/models/load"))
            bodies.append(request.body);
    }
    return bodies;
}

QStringList FakeLMStudio::lmsCalls()
{
    QStringList calls;
    // Joining loses the borders between arguments: one argument containing a blank looks the same
    // as two.
    for (const FakeCall &call : m_tools.tool(QStringLiteral("lms")).calls())
        calls.append(call.arguments.join(QLatin1Char(' ')));
    return calls;
}
