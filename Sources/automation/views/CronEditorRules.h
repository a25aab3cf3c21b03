#pragma once

#include "agents/AgentInfo.h"
#include "agents/AgentScreenRules.h"
#include "channels/ChannelInfo.h"
#include "channels/TelegramDestinations.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <optional>

// What the job editor and the card editor show around their bound fields: the picker options, the
// help and placeholder by schedule kind, the pills and the selected agent. Both editors pass their
// own fields, so one rule serves both. Pure, so that each is a table.
namespace CronEditorRules {

// One choice of a menu picker: what it reads and the value it writes.
struct Option
{
    QString text;
    QString value;
    friend bool operator==(const Option &, const Option &) = default;
};
// [{text, value}] for a view.
QVariantList toVariant(const QList<Option> &options);
// The option that writes `value`; -1 when none does.
int optionIndex(const QList<Option> &options, const QString &value);
// What a picker's index chooses; none outside the options.
std::optional<QString> optionValueAt(const QList<Option> &options, int index);
std::optional<QString> optionValueAt(const QStringList &values, int index);

// One option per agent, the default one followed by " · main"; "Main assistant" alone without agents.
QList<Option> agentOptions(const QList<AgentInfo> &agents);
// "Connected", else "Active" for a running channel, else "Configured".
QString channelState(const ChannelInfo &channel);
// "<label> · <state>" per usable channel; "No configured channel" (the empty id) without any.
QList<Option> channelOptions(const QList<ChannelInfo> &activeChannels);
// Each zone labelled with its offset at the date, so a label follows daylight saving.
QList<Option> zoneOptions(const QStringList &zones, const QDateTime &at);
// "Runs once at <value> in <zone's label at the date>".
QString runOnceCaption(const QString &value, const QString &zoneID, const QDateTime &at);

// The footer's help line and the value field's placeholder, by the exact kind.
QString scheduleHelp(const QString &kind);
QString schedulePrompt(const QString &kind);
// The kind control's segment: 0 every, 1 cron, 2 at, -1 for any other kind.
int scheduleKindIndex(const QString &kind);
QStringList scheduleKinds();
// The delivery mode control's segment: 0 last, 1 channel, 2 none, -1 for any other mode.
int deliveryModeIndex(const QString &mode);
QStringList deliveryModes();

// The sheet's title, subtitle and confirming button: a new job while the id is empty (untrimmed).
struct SheetTexts
{
    QString title;
    QString subtitle;
    QString saveLabel;
    friend bool operator==(const SheetTexts &, const SheetTexts &) = default;
};
SheetTexts sheetTexts(const QString &editingJobID, bool isRunning);

// A pill of a grid of choices: its title, whether it is the current one, and what a press writes.
struct Pill
{
    QString title;
    bool selected = false;
    QString kind;
    QString value;
    friend bool operator==(const Pill &, const Pill &) = default;
};
// [{title, selected, kind, value}] for a view.
QVariantList toVariant(const QList<Pill> &pills);
// The presets of the kind's list; one is selected only when both its kind and value match.
QList<Pill> presetPills(const QString &kind, const QString &value);
// The channel's known destinations; one is selected when the destination field holds it exactly.
QList<Pill> destinationPills(const QList<CronDeliveryDestination> &destinations, const QString &deliveryTo);

// The agent the selection names: its two badges and model line; when none matches, only whether
// the list is still loading.
struct SelectedAgent
{
    bool found = false;
    QList<AgentScreenRules::Badge> badges;
    QString modelLine;
    bool showsLoading = false;
    friend bool operator==(const SelectedAgent &, const SelectedAgent &) = default;
};
SelectedAgent selectedAgent(const QString &agentID, const QList<AgentInfo> &agents, bool agentsIsLoading);

} // namespace CronEditorRules
