#pragma once

#include <QtCore/QString>

#include <optional>

// The kind of a failed chat turn; its name is its stored form.
enum class ChatRecoveryKind {
    appResources,
    storage,
    pluginPermissions,
    runtimeFiles,
    runtimeVersion,
    configuration,
    deliveryUnknown,
    gateway,
    authentication,
    localModel,
    session,
    timeout,
    unknown,
};

QString chatRecoveryKindName(ChatRecoveryKind kind);
std::optional<ChatRecoveryKind> chatRecoveryKindFromName(const QString &name);

// What the recovery card under a failed turn says and offers, derived from the error text alone.
struct ChatRecoveryPlan
{
    ChatRecoveryKind kind = ChatRecoveryKind::unknown;
    QString title;
    QString explanation;
    QString primaryActionLabel;
    QString systemImage;

    // The first rule that holds for the error's own text (appended logs and diagnostics ignored).
    static ChatRecoveryPlan classify(const QString &error);

    friend bool operator==(const ChatRecoveryPlan &, const ChatRecoveryPlan &) = default;
};
