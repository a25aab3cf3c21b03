#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>

// The one error that runtime selection, service-definition parsing, the port readers and runtime
// maintenance throw. Its message is complete and shown to the user as it is.
class MaintenanceError : public std::exception
{
public:
    explicit MaintenanceError(QString message, bool allowsServiceRecovery = true)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
        , m_allowsServiceRecovery(allowsServiceRecovery)
    {
    }

    const QString &message() const { return m_message; }

    // False forbids the gateway compensation step after a failed maintenance operation.
    bool allowsServiceRecovery() const { return m_allowsServiceRecovery; }

    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    bool m_allowsServiceRecovery;
};
