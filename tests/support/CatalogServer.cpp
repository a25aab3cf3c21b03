#include "support/CatalogServer.h"

#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

CatalogServer::CatalogServer()
{
    EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto head = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
                head->append(socket->readAll());
                if (!head->contains("\r\n\r\n"))
                    return;
                m_requests.append(*head);
                if (m_answer.silent)
                    return;
                QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_answer.status) + " Answer\r\n";
                if (!m_answer.location.isEmpty())
                    reply += "Location: " + m_answer.location + "\r\n";
                reply += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(m_answer.body.size())
                    + "\r\nConnection: close\r\n\r\n" + m_answer.body;
                socket->write(reply);
                socket->disconnectFromHost();
            });
        }
    });
}
