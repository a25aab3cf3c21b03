#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>

// The one error of routed chat. Every operation of the routing policy and of the router service
// throws it (besides the platform's own file and decoding errors); its message is the only text
// the user sees.
class RoutedChatError : public std::exception
{
public:
    enum class Kind {
        routerUnavailable,      // detail: the classifier's reason or failure code
        commandFailed,          // detail: the complete message
        modelMismatch,          // detail: the selected model; used: the model that ran
        requiresOpenClawUpdate,
        routerSetupRequired,
        invalidModelMapping,
        gatewayNotLocal,
        noAgent,
        commandTimedOut,
        unexpectedReply,
    };

    explicit RoutedChatError(Kind kind, QString detail = {}, QString used = {});

    static RoutedChatError routerUnavailable(const QString &detail) { return RoutedChatError(Kind::routerUnavailable, detail); }
    static RoutedChatError commandFailed(const QString &message) { return RoutedChatError(Kind::commandFailed, message); }
    static RoutedChatError modelMismatch(const QString &selected, const QString &used)
    {
        return RoutedChatError(Kind::modelMismatch, selected, used);
    }

    Kind kind() const { return m_kind; }
    // The carried text: the detail, the message, or the selected model.
    const QString &detail() const { return m_detail; }
    const QString &usedModel() const { return m_used; }

    // The user message.
    QString errorDescription() const;
    const char *what() const noexcept override { return m_utf8.constData(); }

    friend bool operator==(const RoutedChatError &a, const RoutedChatError &b)
    {
        return a.m_kind == b.m_kind && a.m_detail == b.m_detail && a.m_used == b.m_used;
    }

private:
    Kind m_kind;
    QString m_detail;
    QString m_used;
    QByteArray m_utf8;
};

// The platform's own errors met by routed chat: a classifier answer or a stored selection that does
// not have the shape routed chat reads, a file that cannot be written or copied.
class RoutedPlatformError : public std::exception
{
public:
    explicit RoutedPlatformError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
