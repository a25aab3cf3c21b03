#pragma once

#include <QtCore/QByteArray>
#include <QtNetwork/QTcpServer>

#include <functional>
#include <optional>

// Answers each connection to `server` once its request head (up to the blank line) has arrived:
// `answer` gets the head and returns the whole reply, or none to stay silent. The connection is
// closed after the reply. Works alike for plain and TLS servers (a TLS connection is offered once
// its handshake is done).
void answerRequestHeads(QTcpServer &server, std::function<std::optional<QByteArray>(const QByteArray &head)> answer);
