/*
 * Merges the list document, the status document, snapshots of the configuration file and the
 * built-in catalogue into one sorted channel list. mergedChannels() takes what reportedObject()
 * and configuredChannelSnapshots() yield, gathers the ids, drops those with neither support nor
 * evidence, has mergedChannel() build a record for each and sorts the result. The JSON helpers
 * treat a value of the wrong type like a missing key, so a malformed field falls through to the
 * next source instead of failing the merge.
 */
#include "channels/ChannelInventory.h"

#include "channels/ChannelCatalog.h"
#include "channels/TelegramDestinations.h"
#include "engine/InstallerEngine.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QtCore/QCollator>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>

#include <algorithm>

namespace {

QString trimmedString(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString().trimmed() : QString();
}

// The text stays untrimmed, and an empty string still counts as present: "" in a preferred source
// stops the fallback to the next one.
std::optional<QString> stringAt(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// No conversion takes place: "true" as text or 1 as a number gives no value, which lets
// mergedChannel() tell an explicit false from an absent flag.
std::optional<bool> boolAt(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

std::optional<double> numberAt(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

// Takes the array whole or not at all: ["a", 1] gives no value, while [] gives an empty list.
std::optional<QStringList> stringListAt(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        list << element.toString();
    }
    return list;
}

// toObject() yields an empty object for a missing or non-object value, so nested lookups can be
// chained without checks in between.
QJsonObject objectAt(const QJsonObject &object, QLatin1String key)
{
    return object.value(key).toObject();
}

// An object of id to text; anything else (a value not text included) counts as empty.
QHash<QString, QString> textTable(const QJsonObject &document, QLatin1String key)
{
    const QJsonValue value = document.value(key);
    if (!value.isObject())
        return {};
    QHash<QString, QString> table;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return {};
        table.insert(it.key(), it.value().toString());
    }
    return table;
}

// One non-blank credential is enough; this is what keeps a switched-off account in the snapshot.
bool hasCredential(const QJsonObject &account)
{
    for (const char *key : {"token", "botToken", "tokenFile", "session", "authPath"}) {
        if (!trimmedString(account, QLatin1String(key)).isEmpty())
            return true;
    }
    return false;
}

struct StatusSources
{
    QHash<QString, QString> labels;
    QHash<QString, QString> detailLabels;
    QHash<QString, QString> systemImages;
    QJsonObject channels;
    QJsonObject channelAccounts;
};

// Null for an id outside the catalogue. The pointer aims into the list that
// defaultChannelCatalog() yields, so that list must outlive the call.
const ChannelCatalogEntry *catalogEntry(const QString &id)
{
    for (const ChannelCatalogEntry &entry : ChannelCatalog::defaultChannelCatalog()) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

// Builds one record by asking the sources in a fixed order for each field. L is the channel's
// entry in the list, S its status, A its first status account, C its configuration snapshot and E
// its catalogue entry. L, S and A are empty objects when absent, while C and E are null and need a
// check before use.
ChannelInfo mergedChannel(const QString &id, const QJsonObject &listChats, const StatusSources &status,
                          const ChannelConfigSnapshots &snapshots)
{
    const QJsonObject L = listChats.value(id).toObject();
    const QJsonObject S = status.channels.value(id).toObject();
    const QJsonArray accountList = status.channelAccounts.value(id).toArray();
    const QJsonObject A = accountList.isEmpty() ? QJsonObject() : accountList.first().toObject();
    const auto snapshot = snapshots.constFind(id);
    const ChannelConfigSnapshot *C = snapshot == snapshots.cend() ? nullptr : &*snapshot;
    const ChannelCatalogEntry *E = catalogEntry(id);

    ChannelInfo channel;
    channel.id = id;
    const std::optional<QStringList> listedAccounts = stringListAt(L, QLatin1String("accounts"));
    if (listedAccounts && !listedAccounts->isEmpty())
        channel.accounts = *listedAccounts;
    else if (C)
        channel.accounts = C->accounts;
    channel.origin = stringAt(L, QLatin1String("origin")).value_or(E ? E->origin : QStringLiteral("OpenClaw channel"));
    channel.running = boolAt(S, QLatin1String("running")).value_or(false);
    // An explicit answer wins even when it is false: with S saying false and a token in the
    // configuration file, the channel reads as not configured. Only without a flag in S or A does
    // the snapshot decide, and without a snapshot the presence of listed accounts.
    if (auto configured = boolAt(S, QLatin1String("configured")))
        channel.configured = *configured;
    else if (auto accountConfigured = boolAt(A, QLatin1String("configured")))
        channel.configured = *accountConfigured;
    else
        channel.configured = C ? C->configured : !channel.accounts.isEmpty();
    // Being configured implies being installed, whatever the list says, so this has to follow the
    // choice above.
    channel.installed = boolAt(L, QLatin1String("installed")).value_or(false) || channel.configured;
    channel.connected = boolAt(A, QLatin1String("connected")).value_or(false);
    channel.tokenStatus = stringAt(A, QLatin1String("tokenStatus"));
    // The account's own value goes before the channel's, and the file's comes last; lastError and
    // probeOK follow the same order but have no file fallback.
    channel.tokenSource = stringAt(A, QLatin1String("tokenSource"));
    if (!channel.tokenSource)
        channel.tokenSource = stringAt(S, QLatin1String("tokenSource"));
    if (!channel.tokenSource && C)
        channel.tokenSource = C->tokenSource;
    channel.lastError = stringAt(A, QLatin1String("lastError"));
    if (!channel.lastError)
        channel.lastError = stringAt(S, QLatin1String("lastError"));
    channel.probeOK = boolAt(objectAt(A, QLatin1String("probe")), QLatin1String("ok"));
    if (!channel.probeOK)
        channel.probeOK = boolAt(objectAt(S, QLatin1String("probe")), QLatin1String("ok"));
    // A bot object on the account settles the matter even when it has no username; the channel
    // probe's bot is asked only without such an object.
    if (A.value(QLatin1String("bot")).isObject())
        channel.botUsername = stringAt(objectAt(A, QLatin1String("bot")), QLatin1String("username"));
    else
        channel.botUsername = stringAt(objectAt(objectAt(S, QLatin1String("probe")), QLatin1String("bot")),
                                       QLatin1String("username"));
    std::optional<double> activity = numberAt(A, QLatin1String("lastTransportActivityAt"));
    if (!activity)
        activity = numberAt(A, QLatin1String("lastEventAt"));
    channel.lastActivity = TelegramDestinations::relativeMillis(activity);

    // Label, detail and symbol each come from the status tables first, then the catalogue, then a
    // general fallback. The one for the detail reads channel.origin, which must be set by now.
    if (auto label = status.labels.constFind(id); label != status.labels.cend())
        channel.label = *label;
    else
        channel.label = E ? E->label : ChannelInventory::fallbackChannelName(id);
    if (auto detail = status.detailLabels.constFind(id); detail != status.detailLabels.cend())
        channel.detailLabel = *detail;
    else
        channel.detailLabel = E ? E->detailLabel : ChannelCatalog::channelDetailLabel(id, channel.origin);
    if (auto image = status.systemImages.constFind(id); image != status.systemImages.cend())
        channel.systemImage = *image;
    else
        channel.systemImage = E ? E->systemImage : QStringLiteral("bubble.left.and.bubble.right");
    return channel;
}

} // namespace

namespace ChannelInventory {

// Keeps a channel that is enabled, has a top-level token or token file, or has a usable account.
// {"accounts": {"b": {}, "a": {"enabled": false}}} gives the accounts ["b"], as a is off and holds
// no credential; {"enabled": true} alone gives ["default"].
ChannelConfigSnapshots configuredChannelSnapshots(const QJsonObject &root)
{
    ChannelConfigSnapshots snapshots;
    const QJsonObject channels = objectAt(root, QLatin1String("channels"));
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        if (!it.value().isObject())
            continue;
        const QJsonObject channel = it.value().toObject();
        const bool enabled = boolAt(channel, QLatin1String("enabled")).value_or(false);
        const QString token = trimmedString(channel, QLatin1String("token"));
        const QString botToken = trimmedString(channel, QLatin1String("botToken"));
        const QString tokenFile = trimmedString(channel, QLatin1String("tokenFile"));
        QStringList accounts;
        const QJsonObject accountObjects = objectAt(channel, QLatin1String("accounts"));
        for (auto account = accountObjects.begin(); account != accountObjects.end(); ++account) {
            if (!account.value().isObject())
                continue;
            const QJsonObject object = account.value().toObject();
            // Only an explicit false counts: an account without the key is taken as on, whereas
            // the channel's own enabled defaults to false above.
            const bool switchedOff = object.value(QLatin1String("enabled")) == QJsonValue(false);
            if (!switchedOff || hasCredential(object))
                accounts << account.key();
        }
        std::sort(accounts.begin(), accounts.end());
        const bool topLevel = enabled || !token.isEmpty() || !botToken.isEmpty() || !tokenFile.isEmpty();
        if (!topLevel && accounts.isEmpty())
            continue;
        ChannelConfigSnapshot snapshot;
        snapshot.accounts = accounts.isEmpty() ? QStringList{QStringLiteral("default")} : accounts;
        // A token file outranks tokens in the configuration itself. Credentials found only inside
        // accounts leave the source unset.
        if (!tokenFile.isEmpty())
            snapshot.tokenSource = QStringLiteral("tokenFile");
        else if (!token.isEmpty() || !botToken.isEmpty())
            snapshot.tokenSource = QStringLiteral("config");
        snapshots.insert(it.key(), snapshot);
    }
    return snapshots;
}

ChannelConfigSnapshots configuredChannelSnapshots(const std::optional<QString> &configPath)
{
    return configuredChannelSnapshots(configPath, platform::Paths::home(), platform::currentEnvironment());
}

ChannelConfigSnapshots configuredChannelSnapshots(const std::optional<QString> &configPath, const QString &home,
                                                  const platform::Environment &environment)
{
    QString path;
    // selectedConfig() runs only without a given path, and its failure counts as nothing
    // configured.
    try {
        path = configPath ? *configPath : OpenClawRuntimeInstallation::selectedConfig(home, environment);
    } catch (const MaintenanceError &) {
        return {};
    }
    const std::optional<QByteArray> bytes = platform::FileSystem::readRegularFile(path, configurationReadLimit);
    if (!bytes)
        return {};
    // Malformed JSON gives a null document, which fails the same test as a top-level array.
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return {};
    return configuredChannelSnapshots(document.object());
}

QJsonObject reportedObject(int exitCode, const QString &output)
{
    // Output of a failed command is dropped even if it contains JSON, so it never reaches the
    // merge.
    if (exitCode != 0)
        return {};
    return InstallerEngine::firstJSONObject(output).value_or(QJsonObject());
}

QList<ChannelInfo> mergedChannels(const QJsonObject &listDocument, const QJsonObject &statusDocument,
                                  const ChannelConfigSnapshots &snapshots)
{
    const QJsonObject listChats = objectAt(listDocument, QLatin1String("chat"));
    StatusSources status;
    status.labels = textTable(statusDocument, QLatin1String("channelLabels"));
    status.detailLabels = textTable(statusDocument, QLatin1String("channelDetailLabels"));
    status.systemImages = textTable(statusDocument, QLatin1String("channelSystemImages"));
    status.channels = objectAt(statusDocument, QLatin1String("channels"));
    status.channelAccounts = objectAt(statusDocument, QLatin1String("channelAccounts"));

    // Ids shown even when they are not among the kinds that can be added: named in the snapshots,
    // holding a status account entry (an empty array included) or reported with configured exactly
    // true. Being in the list command's answer alone is not enough.
    QSet<QString> evidence;
    for (auto it = snapshots.begin(); it != snapshots.end(); ++it)
        evidence.insert(it.key());
    for (const QString &id : status.channelAccounts.keys())
        evidence.insert(id);
    for (auto it = status.channels.begin(); it != status.channels.end(); ++it) {
        if (it.value().toObject().value(QLatin1String("configured")) == QJsonValue(true))
            evidence.insert(it.key());
    }

    // removeDuplicates() keeps the first occurrence, so catalogue order leads and becomes the last
    // tie-break through the stable sort.
    QStringList candidates;
    for (const ChannelCatalogEntry &entry : ChannelCatalog::defaultChannelCatalog())
        candidates << entry.id;
    candidates << listChats.keys() << status.channels.keys() << status.channelAccounts.keys() << snapshots.keys();
    candidates.removeDuplicates();

    QList<ChannelInfo> channels;
    for (const QString &id : std::as_const(candidates)) {
        if (ChannelCatalog::openClawAddSupportedChannelIDs().contains(id) || evidence.contains(id))
            channels << mergedChannel(id, listChats, status, snapshots);
    }
    sortChannels(channels);
    return channels;
}

// Each step is reached only on a tie in the one before, so a running channel that is not
// configured still precedes an idle configured one. Labels are compared by the system locale
// without regard to case, and full ties keep their incoming order.
void sortChannels(QList<ChannelInfo> &channels)
{
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(channels.begin(), channels.end(), [&collator](const ChannelInfo &a, const ChannelInfo &b) {
        if (a.isActive() != b.isActive())
            return a.isActive();
        if (a.configured != b.configured)
            return a.configured;
        const int rankA = ChannelCatalog::channelSortRank(a.id);
        const int rankB = ChannelCatalog::channelSortRank(b.id);
        if (rankA != rankB)
            return rankA < rankB;
        if (a.installed != b.installed)
            return a.installed;
        return collator.compare(a.label, b.label) < 0;
    });
}

// The counts overlap: of three channels, one running and configured, one only configured and one
// neither, the text is "1 active · 2 configured · 3 available".
QString inventoryStatus(const QList<ChannelInfo> &channels)
{
    const auto active = std::count_if(channels.begin(), channels.end(), [](const ChannelInfo &c) { return c.isActive(); });
    const auto configured = std::count_if(channels.begin(), channels.end(), [](const ChannelInfo &c) { return c.configured; });
    return QString::number(active) + QStringLiteral(" active \u00B7 ") + QString::number(configured)
           + QStringLiteral(" configured \u00B7 ") + QString::number(channels.size()) + QStringLiteral(" available");
}

// The table is asked with the unchanged id. For other ids dashes and underscores become spaces
// first, so "my_chat-app" is handed to capitalizedWords() as "my chat app".
QString fallbackChannelName(const QString &id)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("googlechat"), QStringLiteral("Google Chat")},
        {QStringLiteral("msteams"), QStringLiteral("Microsoft Teams")},
        {QStringLiteral("nextcloud-talk"), QStringLiteral("Nextcloud Talk")},
        {QStringLiteral("openclaw-weixin"), QStringLiteral("Weixin")},
        {QStringLiteral("qqbot"), QStringLiteral("QQ Bot")},
        {QStringLiteral("synology-chat"), QStringLiteral("Synology Chat")},
    };
    QString words = id;
    words.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    return names.value(id, ChannelCatalog::capitalizedWords(words));
}

} // namespace ChannelInventory
