/*
 * Copies a Telegram credential found at the top of the channel entry into the account "default" of
 * the same configuration, and composes the path of that account's token file. The short overloads
 * fill in the home folder and environment of the running process and pass on to the full ones. The
 * edit itself is a callback for OpenClawConfigWriter::updateJson: it gets the parsed root and
 * answers Keep or Write, and each check that finds nothing to do answers Keep before root is
 * touched.
 */
#include "channels/TelegramDefaultAccount.h"

#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/Paths.h"

#include <QtCore/QJsonObject>

namespace {

// A missing key, a number, null and a string of blanks all come out empty, so callers need only
// isEmpty(): " abc " gives "abc", 42 gives "".
QString trimmedTelegramText(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString().trimmed() : QString();
}

// The edit itself, on a fresh read of the document under the configuration lock.
OpenClawConfigWriter::Change moveTelegramCredentialToDefaultAccount(QJsonObject &root)
{
    using Change = OpenClawConfigWriter::Change;
    const QJsonValue channelsValue = root.value(QLatin1String("channels"));
    if (!channelsValue.isObject())
        return Change::Keep;
    // QJsonObject is a value type, so the objects taken out from here on are copies. Changing them
    // leaves root as it was until they are inserted back.
    QJsonObject channels = channelsValue.toObject();
    const QJsonValue telegramValue = channels.value(QLatin1String("telegram"));
    if (!telegramValue.isObject())
        return Change::Keep;
    QJsonObject telegram = telegramValue.toObject();
    // toObject() gives an empty object for a missing value, so the same steps serve a
    // configuration that has no accounts yet.
    QJsonObject accounts = telegram.value(QLatin1String("accounts")).toObject();
    QJsonObject account = accounts.value(QLatin1String("default")).toObject();

    // Either kind of credential in the account ends the edit, so the two are never mixed. It also
    // makes a second run a no-op, because the first one left a credential here.
    if (!trimmedTelegramText(account, QLatin1String("tokenFile")).isEmpty()
        || !trimmedTelegramText(account, QLatin1String("botToken")).isEmpty())
        return Change::Keep;
    const QString tokenFile = trimmedTelegramText(telegram, QLatin1String("tokenFile"));
    const QString botToken = trimmedTelegramText(telegram, QLatin1String("botToken"));
    if (tokenFile.isEmpty() && botToken.isEmpty())
        return Change::Keep;

    // Replaces an existing false too, unlike the channel's own flag further down, which is kept
    // when it is a boolean.
    account.insert(QLatin1String("enabled"), true);
    // Only the type is checked, so an existing name stays even when it is empty. Otherwise the
    // channel's name is taken, and "Telegram" when that is not text.
    if (!account.value(QLatin1String("name")).isString()) {
        const QJsonValue channelName = telegram.value(QLatin1String("name"));
        account.insert(QLatin1String("name"), channelName.isString() ? channelName.toString() : QStringLiteral("Telegram"));
    }
    // A file path wins over a token; only one of them is copied.
    if (!tokenFile.isEmpty())
        account.insert(QLatin1String("tokenFile"), tokenFile);
    else
        account.insert(QLatin1String("botToken"), botToken);
    // The copies go back from the inside out. Inserting an outer object before its inner one would
    // store it without the change.
    accounts.insert(QLatin1String("default"), account);
    telegram.insert(QLatin1String("accounts"), accounts);
    // A text value is kept whichever account it names.
    if (!telegram.value(QLatin1String("defaultAccount")).isString())
        telegram.insert(QLatin1String("defaultAccount"), QStringLiteral("default"));
    // A channel that was switched off stays off: false is a boolean, so only a missing value or
    // one of another type becomes true.
    if (!telegram.value(QLatin1String("enabled")).isBool())
        telegram.insert(QLatin1String("enabled"), true);
    channels.insert(QLatin1String("telegram"), telegram);
    root.insert(QLatin1String("channels"), channels);
    return Change::Write;
}

} // namespace

void TelegramDefaultAccount::ensureTelegramDefaultAccountToken(const std::optional<QString> &configPath)
{
    ensureTelegramDefaultAccountToken(configPath, platform::Paths::home(), platform::currentEnvironment());
}

void TelegramDefaultAccount::ensureTelegramDefaultAccountToken(const std::optional<QString> &configPath,
                                                               const QString &home,
                                                               const platform::Environment &environment)
{
    QString path;
    try {
        // The profile lookup runs only when no path was given, so an explicit path works without a
        // selected profile.
        path = configPath ? *configPath : OpenClawRuntimeInstallation::selectedConfig(home, environment);
    } catch (const MaintenanceError &) {
        return;
    }
    OpenClawConfigWriter::updateJson(path, OpenClawConfigWriter::WhenMissing::Refuse,
                                     moveTelegramCredentialToDefaultAccount);
}

std::optional<QString> TelegramDefaultAccount::persistentTelegramTokenFilePath()
{
    return persistentTelegramTokenFilePath(platform::Paths::home(), platform::currentEnvironment());
}

std::optional<QString> TelegramDefaultAccount::persistentTelegramTokenFilePath(const QString &home,
                                                                               const platform::Environment &environment)
{
    try {
        // The path is composed without looking at the disk, so a result does not mean that the
        // file exists.
        return OpenClawRuntimeInstallation::selectedState(home, environment)
            + QStringLiteral("/secrets/telegram-default-token");
    } catch (const MaintenanceError &) {
        return std::nullopt;
    }
}
