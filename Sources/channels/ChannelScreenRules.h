#pragma once

#include "channels/ChannelInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

// What the Channels screen shows of its channel records: each card's state, outline, buttons,
// health tiles and account capsules, the four counters, the panels' status colours and the
// Telegram step strip. Colours are palette roles ("green", "blue", "orange", "accent", "muted",
// "text") that the views map to their palette. Pure, so that each is a table.
namespace ChannelScreenRules {

// A capsule, badge or tile symbol: its text, the system symbol before it and its colour role.
struct ChannelBadge
{
    QString label;
    QString icon;
    QString tint;

    // {label, icon, tint} for a view.
    QVariantMap toVariant() const;

    friend bool operator==(const ChannelBadge &, const ChannelBadge &) = default;
};

// The header's state: "Connected", "Active", "Configured", "Ready to connect" or "Not connected".
ChannelBadge stateBadge(const ChannelInfo &channel);
// The card's outline and the channel symbol: green while the channel is active.
bool showsActive(const ChannelInfo &channel);

// "Add Account" for an active channel, "Reconnect" when configured, else "Connect"; the button is
// primary exactly while the channel is not configured.
QString connectLabel(const ChannelInfo &channel);
// Telegram has its own two-step panel; every other kind opens the credential panel.
bool connectOpensTelegram(const ChannelInfo &channel);

// The header's trash symbol: its opacity and tip. It removes nothing.
double trashOpacity(const ChannelInfo &channel);
QString trashTip(const ChannelInfo &channel);
// The account line's trash symbol.
double accountTrashOpacity(const ChannelInfo &channel);

// The action row: what a button reads for the action in progress ("repair:<id>", "test:<id>" or
// empty), and whether the row's buttons may start anything.
QString repairLabel(const ChannelInfo &channel, const QString &actionInProgress);
QString testLabel(const ChannelInfo &channel, const QString &actionInProgress);
bool actionsEnabled(const ChannelInfo &channel, const QString &actionInProgress);
QString actionHint(const ChannelInfo &channel);

// One tile of the health panel: {label: title, value, icon, ok}.
struct HealthTile
{
    QString title;
    QString value;
    QString icon;
    bool ok = false;

    QVariantMap toVariant() const;

    friend bool operator==(const HealthTile &, const HealthTile &) = default;
};
// Config, Gateway, Probe and Activity, in that order.
QList<HealthTile> healthTiles(const ChannelInfo &channel);
// The orange line under the tiles: the untrimmed error, or empty when there is none worth a line.
QString errorLine(const ChannelInfo &channel);

// The account lines: each account, or the one "No account connected yet".
QStringList accountLines(const ChannelInfo &channel);
// The capsules every account line of the channel shows: its status, then its probe when known.
QList<ChannelBadge> accountCapsules(const ChannelInfo &channel);

struct Counts
{
    int apps = 0;
    int connected = 0;
    int accounts = 0;
    int toConnect = 0;

    friend bool operator==(const Counts &, const Counts &) = default;
};
Counts counts(const QList<ChannelInfo> &channels);

// The credential panel's status line and whether it is an error ("failed" or "missing", any case);
// the storage note shown while there is no status is never one.
QString credentialStatusText(const QString &status);
bool credentialStatusIsFailure(const QString &status);
// The Telegram panel's status line: only "failed", in any case, is an error.
QString telegramStatusText(const QString &status);
bool telegramStatusIsFailure(const QString &status);

// The Telegram card's strip: the bot-token step and the pairing step.
QList<ChannelBadge> telegramSteps(const ChannelInfo &channel);
// Only the card of exactly "telegram" holds the strip.
bool showsTelegramSteps(const ChannelInfo &channel);

// Showing the screen loads the channels only while nothing has loaded since start.
bool loadsOnShow(const QString &channelsStatus);

} // namespace ChannelScreenRules
