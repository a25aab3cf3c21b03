#pragma once

#include "support/FakeTool.h"
#include "support/FakeToolFolder.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

// LM Studio for one test: its loopback server (a QTcpServer on a thread of its own, answering from
// fixtures and recording every request) and a fake `lms` first on PATH. The server's address and
// short waits go into LMStudioSettings for the test's life. A load the server accepts becomes the
// model that `lms ps` lists, as in LM Studio itself.
class FakeLMStudio
{
public:
    FakeLMStudio();
    ~FakeLMStudio();
    FakeLMStudio(const FakeLMStudio &) = delete;
    FakeLMStudio &operator=(const FakeLMStudio &) = delete;

    struct Answer
    {
        int status = 200;
        QByteArray body;
        bool silent = false; // never answers

        // The body from tests/fixtures/lmstudio/<name>.
        static Answer fromFixture(int status, const char *name);
    };
    struct Request
    {
        QString method;
        QString path;
        QByteArray body;
        QList<QByteArray> headers; // each "Name: value" as sent
    };

    // The fake `lms`; its `ps` reply is already set.
    FakeTool &lms() { return m_tools.tool(QStringLiteral("lms")); }
    // Answers to the model loads, in order; the last one repeats. None given: 200.
    void answerLoads(const QList<Answer> &answers);
    // The answer to the model list; none given: 200 with an empty list.
    void answerModels(const Answer &answer);
    // The answer to chat requests (api/v1/chat); none given: 404.
    void answerChat(const Answer &answer);
    // From now on the server's own status (GET /api/v1/models) names the model each accepted load
    // loaded, with its context, as LM Studio's does; until then it answers 404, as an older one.
    void reportLoadsInStatus();
    // The loopback server's address, "http://127.0.0.1:<port>".
    QString address() const;
    // What `lms ps` shows: one loaded model, or nothing.
    void showLoaded(const QString &model, const QString &context);
    void showNothingLoaded();
    // `lms ps` prints exactly this.
    void showProcessTable(const QByteArray &table);

    QList<Request> requests() const;
    // The bodies of the load requests, in order.
    QList<QByteArray> loadBodies() const;
    // The `lms` calls, each as its arguments joined by blanks.
    QStringList lmsCalls();

    class Server;

private:
    FakeToolFolder m_tools;
    QString m_psPath;
    std::unique_ptr<Server> m_server;
};
