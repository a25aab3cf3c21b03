#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslServer>

#include <optional>

// An HTTPS host on 127.0.0.1 for one test, on the main thread, with the self-signed certificate of
// tests/fixtures/update-download (clients trust it through `certificate()`). Each path answers as
// it was told; any other path answers 404.
class LoopbackHttpsServer
{
public:
    LoopbackHttpsServer();

    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray location;                // sent as a redirect target when not empty
        std::optional<qint64> announced;    // a Content-Length other than the body's size
        bool unannounced = false;           // no Content-Length: the body ends when the connection does
        bool silent = false;                // never answers
    };
    void answer(const QByteArray &path, const Answer &answer) { m_answers.insert(path, answer); }

    quint16 port() const { return m_server.serverPort(); }
    QByteArray url(const QByteArray &path) const;
    QSslCertificate certificate() const { return m_certificate; }
    // The requested paths, in order.
    const QList<QByteArray> &requests() const { return m_requests; }

private:
    QSslServer m_server;
    QSslCertificate m_certificate;
    QMap<QByteArray, Answer> m_answers;
    QList<QByteArray> m_requests;
};
