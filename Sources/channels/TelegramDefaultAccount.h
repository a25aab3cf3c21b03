#pragma once

#include "platform/Environment.h"

#include <QtCore/QString>

#include <optional>

// OpenClaw accepts the Telegram bot credential at the top of the channel entry, while the
// application's own Telegram setup works with the named account "default". This brings such a
// configuration into the account form: the top-level credential is copied into
// channels.telegram.accounts.default, which is enabled and becomes the channel's default account.
// Nothing is removed anywhere.
class TelegramDefaultAccount
{
public:
    TelegramDefaultAccount() = delete;

    // Silent and idempotent: leaves the file byte for byte as it was when there is nothing to do or
    // anything fails (no single profile, no file, not strict JSON, no Telegram entry, a default
    // account that already has a credential). Writes under the configuration lock through the
    // shared writer, so any thread may call it. Blocks on file work.
    static void ensureTelegramDefaultAccountToken(const std::optional<QString> &configPath = std::nullopt);
    static void ensureTelegramDefaultAccountToken(const std::optional<QString> &configPath, const QString &home,
                                                  const platform::Environment &environment);

    // Where the application's own Telegram token save keeps the token: the selected state folder
    // followed by "/secrets/telegram-default-token". None without a single selected profile.
    static std::optional<QString> persistentTelegramTokenFilePath();
    static std::optional<QString> persistentTelegramTokenFilePath(const QString &home,
                                                                  const platform::Environment &environment);
};
