#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtNetwork/QTcpServer>

// A catalog host on 127.0.0.1 for one test, on the main thread (the test waits on the main loop
// anyway). It answers every request alike, and can stay silent to let a client time out.
class CatalogServer
{
public:
    CatalogServer();

    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray location; // sent as a redirect target when not empty
        bool silent = false;
    };
    void answer(const Answer &answer) { m_answer = answer; }

    quint16 port() const { return m_server.serverPort(); }
    int requestCount() const { return m_requests.size(); }
    // The raw request heads, in order.
    const QList<QByteArray> &requests() const { return m_requests; }

private:
    QTcpServer m_server;
    Answer m_answer;
    QList<QByteArray> m_requests;
};
