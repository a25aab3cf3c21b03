/*
 * Connects a server's signals to a function that turns a request head into a reply. It returns at
 * once; the work happens in the event loop, which must run for anything to be answered.
 */
#include "support/RequestHeadServer.h"

#include <QtNetwork/QTcpSocket>

#include <memory>

void answerRequestHeads(QTcpServer &server, std::function<std::optional<QByteArray>(const QByteArray &head)> answer)
{
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&server, answer] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            // Kept across readyRead signals, since a head may arrive in pieces.
            auto head = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head, answer] {
                head->append(socket->readAll());
                if (!head->contains("\r\n\r\n"))
                    return;
                const std::optional<QByteArray> reply = answer(*head);
                if (!reply)
                    return;
                socket->write(*reply);
                // Closes only after the pending reply bytes are written.
                socket->disconnectFromHost();
            });
        }
    });
}
