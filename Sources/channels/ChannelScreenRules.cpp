/*
 * Maps a channel record, or a list of them, to the texts, symbols, colour roles, opacities and
 * counters that a view shows. The functions change nothing; they read the record, and the action
 * or status text where one is passed in. Flags can be set together, so the state badge and the
 * status capsule test them in the order connected, running, configured, installed. Failure is read
 * from the wording of a status, which ties these rules to the messages written by the credential
 * setup.
 */
#include "channels/ChannelScreenRules.h"

namespace ChannelScreenRules {

namespace {

const QString telegramChannelID = QStringLiteral("telegram");

// kind includes its colon, so "repair:" and the id "slack" match only "repair:slack"; a repair of
// another channel, or a test of this one, leaves the label as it was.
bool channelRowActionRuns(const QString &kind, const ChannelInfo &channel, const QString &actionInProgress)
{
    return actionInProgress == kind + channel.id;
}

// Only the status is lowered, so word has to be given in lower case. It matches inside longer
// words as well.
bool statusSays(const QString &status, QStringView word)
{
    return status.toLower().contains(word);
}

} // namespace

QVariantMap ChannelBadge::toVariant() const
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("icon"), icon}, {QStringLiteral("tint"), tint}};
}

// The first key is "title", where a badge uses "label".
QVariantMap HealthTile::toVariant() const
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("value"), value}, {QStringLiteral("icon"), icon},
            {QStringLiteral("ok"), ok}};
}

// The first match wins: a channel that is both running and connected reads "Connected", and a
// running one reads "Active" even if it is not configured.
ChannelBadge stateBadge(const ChannelInfo &channel)
{
    const QString dot = QStringLiteral("circle.fill");
    if (channel.connected)
        return {QStringLiteral("Connected"), dot, QStringLiteral("green")};
    if (channel.running)
        return {QStringLiteral("Active"), dot, QStringLiteral("green")};
    if (channel.configured)
        return {QStringLiteral("Configured"), dot, QStringLiteral("blue")};
    if (channel.installed)
        return {QStringLiteral("Ready to connect"), dot, QStringLiteral("accent")};
    return {QStringLiteral("Not connected"), dot, QStringLiteral("muted")};
}

bool showsActive(const ChannelInfo &channel)
{
    return channel.isActive();
}

// Activity is tested before configuration, so an active channel offers "Add Account" whether or
// not it is configured.
QString connectLabel(const ChannelInfo &channel)
{
    if (channel.isActive())
        return QStringLiteral("Add Account");
    return channel.configured ? QStringLiteral("Reconnect") : QStringLiteral("Connect");
}

bool connectOpensTelegram(const ChannelInfo &channel)
{
    return channel.id == telegramChannelID;
}

double trashOpacity(const ChannelInfo &channel)
{
    return channel.configured ? 0.85 : 0.30;
}

QString trashTip(const ChannelInfo &channel)
{
    return channel.configured ? QStringLiteral("Remove account from OpenClaw config") : QStringLiteral("No account to remove");
}

// Follows the account list rather than the configured flag: a configured channel with no accounts
// gives 0.25 here and 0.85 for the header's symbol.
double accountTrashOpacity(const ChannelInfo &channel)
{
    return channel.accounts.isEmpty() ? 0.25 : 0.85;
}

QString repairLabel(const ChannelInfo &channel, const QString &actionInProgress)
{
    return channelRowActionRuns(QStringLiteral("repair:"), channel, actionInProgress) ? QStringLiteral("Repairing")
                                                                                     : QStringLiteral("Repair connection");
}

QString testLabel(const ChannelInfo &channel, const QString &actionInProgress)
{
    return channelRowActionRuns(QStringLiteral("test:"), channel, actionInProgress) ? QStringLiteral("Sending")
                                                                                   : QStringLiteral("Send test message");
}

// Only emptiness of the action text is tested, not the id in it, so an action on another channel
// blocks this row too.
bool actionsEnabled(const ChannelInfo &channel, const QString &actionInProgress)
{
    return channel.configured && actionInProgress.isEmpty();
}

QString actionHint(const ChannelInfo &channel)
{
    return channel.configured ? QStringLiteral("Use Repair first if receive works but outbound replies fail.")
                              : QStringLiteral("Connect this channel before running repair or delivery tests.");
}

// A missing probe is a third state: comparing an empty optional with true or false gives false, so
// the tile reads "Unknown", has the seal icon and is not ok. Activity is ok for a connected
// channel even without a recent event.
QList<HealthTile> healthTiles(const ChannelInfo &channel)
{
    const std::optional<bool> probe = channel.probeOK;
    return {
        {QStringLiteral("Config"), channel.configured ? QStringLiteral("Persistent") : QStringLiteral("Missing"),
         QStringLiteral("doc.badge.gearshape"), channel.configured},
        {QStringLiteral("Gateway"), channel.running ? QStringLiteral("Running") : QStringLiteral("Check needed"),
         QStringLiteral("antenna.radiowaves.left.and.right"), channel.running},
        {QStringLiteral("Probe"),
         !probe ? QStringLiteral("Unknown") : (*probe ? QStringLiteral("OK") : QStringLiteral("Failed")),
         probe == false ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.seal.fill"),
         probe == true},
        {QStringLiteral("Activity"), channel.lastActivity.value_or(QStringLiteral("No recent event")),
         QStringLiteral("clock.arrow.circlepath"), channel.lastActivity.has_value() || channel.connected},
    };
}

QString errorLine(const ChannelInfo &channel)
{
    if (!channel.lastError || channel.lastError->trimmed().isEmpty())
        return {};
    return *channel.lastError;
}

// beginChannelCredentialSetup() compares an account with this same placeholder text, so the two
// have to change together.
QStringList accountLines(const ChannelInfo &channel)
{
    return channel.accounts.isEmpty() ? QStringList{QStringLiteral("No account connected yet")} : channel.accounts;
}

// Gives one status capsule and at most one for the probe; an unknown probe adds none.
QList<ChannelBadge> accountCapsules(const ChannelInfo &channel)
{
    QList<ChannelBadge> capsules;
    const QString circle = QStringLiteral("circle");
    if (channel.connected)
        capsules << ChannelBadge{QStringLiteral("Connected"), QStringLiteral("checkmark.circle.fill"), QStringLiteral("green")};
    else if (channel.running)
        capsules << ChannelBadge{QStringLiteral("Running"), QStringLiteral("bolt.fill"), QStringLiteral("green")};
    else if (channel.configured)
        capsules << ChannelBadge{QStringLiteral("Configured"), circle, QStringLiteral("blue")};
    else if (channel.installed)
        capsules << ChannelBadge{QStringLiteral("Installed"), circle, QStringLiteral("accent")};
    else
        capsules << ChannelBadge{QStringLiteral("Not installed"), circle, QStringLiteral("muted")};
    if (channel.probeOK == true)
        capsules << ChannelBadge{QStringLiteral("Probe OK"), QStringLiteral("antenna.radiowaves.left.and.right"),
                                 QStringLiteral("green")};
    else if (channel.probeOK == false)
        capsules << ChannelBadge{QStringLiteral("Probe failed"), QStringLiteral("exclamationmark.triangle.fill"),
                                 QStringLiteral("orange")};
    return capsules;
}

// connected counts active channels and toConnect those not configured, so a running channel
// without configuration adds to both.
Counts counts(const QList<ChannelInfo> &channels)
{
    Counts result;
    result.apps = int(channels.size());
    for (const ChannelInfo &channel : channels) {
        result.connected += channel.isActive() ? 1 : 0;
        result.accounts += int(channel.accounts.size());
        result.toConnect += channel.configured ? 0 : 1;
    }
    return result;
}

QString credentialStatusText(const QString &status)
{
    return status.isEmpty() ? QStringLiteral("Credentials are stored in OpenClaw config and preserved during Quillmere updates.")
                            : status;
}

// "Missing ..." from the check of required fields and "Failed to prepare ..." from the save both
// match. The whole text is searched, so tool output that contains either word counts as well.
bool credentialStatusIsFailure(const QString &status)
{
    return statusSays(status, u"failed") || statusSays(status, u"missing");
}

QString telegramStatusText(const QString &status)
{
    return status.isEmpty() ? QStringLiteral("Telegram stays in OpenClaw config during Quillmere updates.") : status;
}

bool telegramStatusIsFailure(const QString &status)
{
    return statusSays(status, u"failed");
}

// The steps are judged apart, the token by configured and the pairing by connected.
QList<ChannelBadge> telegramSteps(const ChannelInfo &channel)
{
    const QString check = QStringLiteral("checkmark.circle.fill");
    const QString green = QStringLiteral("green");
    return {
        channel.configured ? ChannelBadge{QStringLiteral("1 Bot token OK"), check, green}
                           : ChannelBadge{QStringLiteral("1 Add bot token"), QStringLiteral("1.circle"), QStringLiteral("muted")},
        channel.connected ? ChannelBadge{QStringLiteral("2 Pairing approve required"), check, green}
                          : ChannelBadge{QStringLiteral("2 Pairing approve required"),
                                         QStringLiteral("person.crop.circle.badge.checkmark"), QStringLiteral("orange")},
    };
}

bool showsTelegramSteps(const ChannelInfo &channel)
{
    return channel.id == telegramChannelID;
}

// An exact match, case included, so the starting status has to keep this wording.
bool loadsOnShow(const QString &channelsStatus)
{
    return channelsStatus == QLatin1String("Not loaded");
}

} // namespace ChannelScreenRules
