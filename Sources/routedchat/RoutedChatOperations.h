#pragma once

#include "routedchat/RoutedChatService.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// What the routed chat's state object asks of OpenClaw: the router service's blocking calls, each
// run on a worker thread. Tests script it; the application's is the router service itself.
class RoutedChatOperations
{
public:
    virtual ~RoutedChatOperations() = default;

    virtual QList<RoutedModelOption> availableChatModels() = 0;
    virtual RoutedDecision classify(const QString &prompt, const std::optional<QString> &prior) = 0;
    virtual RoutedChatReply send(const QString &prompt, const QString &modelID, const QString &sessionID) = 0;
    virtual RoutedChatRecovery recoverPendingReply(const QString &sessionID, const QDateTime &createdAt,
                                                   const QString &expectedModelID) = 0;
    // `report` is called on the worker with each progress text.
    virtual void setup(const RoutedChatService::Report &report) = 0;
    virtual void enableGPT6Options() = 0;
};

// The operations over a router service (by default with its default decision model).
class RoutedChatServiceOperations : public RoutedChatOperations
{
public:
    explicit RoutedChatServiceOperations(RoutedChatService service = RoutedChatService())
        : m_service(std::move(service))
    {
    }

    QList<RoutedModelOption> availableChatModels() override { return m_service.availableChatModels(); }
    RoutedDecision classify(const QString &prompt, const std::optional<QString> &prior) override
    {
        return m_service.classify(prompt, prior);
    }
    RoutedChatReply send(const QString &prompt, const QString &modelID, const QString &sessionID) override
    {
        return m_service.send(prompt, modelID, sessionID);
    }
    RoutedChatRecovery recoverPendingReply(const QString &sessionID, const QDateTime &createdAt,
                                           const QString &expectedModelID) override
    {
        return m_service.recoverPendingReply(sessionID, createdAt, expectedModelID);
    }
    void setup(const RoutedChatService::Report &report) override { m_service.setup(report); }
    void enableGPT6Options() override { m_service.enableGPT6Options(); }

private:
    const RoutedChatService m_service;
};
