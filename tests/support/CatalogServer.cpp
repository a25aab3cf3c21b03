/*
 * Answers each request with one canned HTTP reply built from the answer set at that moment. The
 * head is logged first, so requests met with silence are counted too.
 */
#include "support/CatalogServer.h"

#include "support/RequestHeadServer.h"

#include <gtest/gtest.h>

CatalogServer::CatalogServer()
{
    // Port 0 lets the system pick a free port, which port() then reports.
    EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
    answerRequestHeads(m_server, [this](const QByteArray &head) -> std::optional<QByteArray> {
        m_requests.append(head);
        if (m_answer.silent)
            return std::nullopt;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_answer.status) + " Answer\r\n";
        if (!m_answer.location.isEmpty())
            reply += "Location: " + m_answer.location + "\r\n";
        return reply + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(m_answer.body.size())
            + "\r\nConnection: close\r\n\r\n" + m_answer.body;
    });
}
