/*
 * Serves canned HTTPS replies on a loopback port the system picks. The constructor sets up TLS,
 * starts listening and hands answerRequestHeads a handler; from then on each request is looked up
 * in the answer map when its head arrives, so a test may add or change answers while the server
 * runs.
 */
#include "support/LoopbackHttpsServer.h"

#include "support/RequestHeadServer.h"

#include <QtCore/QFile>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>

#include <gtest/gtest.h>

namespace {

QByteArray readLoopbackFixture(const char *name)
{
    QFile file(QStringLiteral(QUILLMERE_TEST_FIXTURES_DIR "/update-download/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

} // namespace

LoopbackHttpsServer::LoopbackHttpsServer()
    : m_certificate(readLoopbackFixture("loopback-cert.pem"))
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(m_certificate);
    tls.setPrivateKey(QSslKey(readLoopbackFixture("loopback-key.pem"), QSsl::Rsa));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(tls);
    EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
    answerRequestHeads(m_server, [this](const QByteArray &head) -> std::optional<QByteArray> {
        // A head begins like "GET /file HTTP/1.1", so piece 1 is the path with its query; a head
        // without a blank gives an empty path.
        const QByteArray path = head.split(' ').value(1);
        // Noted before the lookup, so silent and 404 requests are listed too.
        m_requests.append(path);
        const Answer answer = m_answers.value(path, Answer{404, "missing"});
        if (answer.silent)
            return std::nullopt;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
        if (!answer.location.isEmpty())
            reply += "Location: " + answer.location + "\r\n";
        // A 10-byte body announced as 20 leaves the client 10 bytes short when the connection
        // closes, as a broken download would.
        if (!answer.unannounced)
            reply += "Content-Length: " + QByteArray::number(answer.announced.value_or(answer.body.size())) + "\r\n";
        return reply + "Connection: close\r\n\r\n" + answer.body;
    });
}

QByteArray LoopbackHttpsServer::url(const QByteArray &path) const
{
    return "https://127.0.0.1:" + QByteArray::number(port()) + path;
}
