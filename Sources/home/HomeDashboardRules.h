#pragma once

#include "agents/OpenClawSkill.h"
#include "automation/CronJobInfo.h"
#include "channels/ChannelInfo.h"
#include "engine/RuntimeSnapshot.h"
#include "models/ModelUsage.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <array>

// What the Home dashboard derives from the application state: readiness, next best actions, the
// activity feed, counts and summaries, and the numbers its gauges and cards show. Pure functions;
// colours are names of the palette's colours ("red", "orange", "blue", "green", "purple", "accent",
// "muted"), so that a view looks them up without a rule of its own.
class HomeDashboardRules
{
public:
    HomeDashboardRules() = delete;

    // What a next best action does: switch to a screen (a value of InstallerViewModel::Screen), or
    // open the chat.
    static constexpr int openChatTarget = -1;

    struct ReadinessCheck
    {
        QString title;
        bool ready = false;
        friend bool operator==(const ReadinessCheck &, const ReadinessCheck &) = default;
    };

    struct ActionItem
    {
        QString title;
        QString detail;
        QString icon;
        QString tint;
        int target = openChatTarget;
        friend bool operator==(const ActionItem &, const ActionItem &) = default;
    };

    struct FeedItem
    {
        QString source;
        QString text;
        QString detail;
        QString icon;
        QString tint;
        friend bool operator==(const FeedItem &, const FeedItem &) = default;
    };

    // The screens the actions lead to, as InstallerViewModel::Screen values.
    struct Screens
    {
        int models;
        int healthCenter;
        int channelSetup;
        int skills;
        int cronJobs;
    };

    // The activity sources' texts, in feed order: channel set-up, skills, health, usage, models.
    using FeedTexts = std::array<QString, 5>;

    static QList<ReadinessCheck> readinessChecks(const RuntimeSnapshot &snapshot);
    static QString routeLabel(RuntimeRoute route);
    static QString healthDetail(const RuntimeSnapshot &snapshot, platform::ReferenceDate now);
    static QString healthWord(RuntimeHealth health);
    static QString healthTint(RuntimeHealth health);
    static QString readinessButtonTitle(RuntimeHealth health);
    // Blocked opens the Help screen; any other health refreshes the snapshot.
    static bool readinessButtonOpensHelp(RuntimeHealth health) { return health == RuntimeHealth::Blocked; }

    static int connectedChannels(const QList<ChannelInfo> &channels);
    static int accountCount(const QList<ChannelInfo> &channels);
    static int activeSkills(const QList<OpenClawSkill> &skills);
    static int activeCronJobs(const QList<CronJobInfo> &jobs);
    static QString channelsSummary(int connected, int total);
    static QString skillsSummary(int active, int total);
    static QString cronSummary(int active, int total);
    static bool modelNeedsSetup(const RuntimeSnapshot &snapshot);

    // At most four, issues first.
    static QList<ActionItem> actionItems(const RuntimeSnapshot &snapshot, int connectedChannels, int activeSkills,
                                         int activeCronJobs, const Screens &screens);
    // At most five: the last two lines of each source; three defaults when no source has a line.
    static QList<FeedItem> activityFeed(const FeedTexts &texts);
    // The last `count` non-blank lines of a text, trimmed, oldest first; reads only the text's end.
    static QStringList lastLines(const QString &text, int count);

    // The KPI and performance cards.
    static QString channelsCardDetail(int total, int accounts);
    // The meter's fill: max(6, width × value clamped to 0…1); not a number counts as 0.
    static double meterFillWidth(double width, double value);
    static double fraction(double used, double total) { return total > 0 ? used / total : 0; }
    static QString cpuLabel(double percent);
    static QString memoryLabel(double used, double total);
    static QString swapLabel(double used, double total);
    static QString swapTint(double used) { return used < 4.0 ? QStringLiteral("orange") : QStringLiteral("red"); }
    static QString megabytes(qint64 value) { return QString::number(value) + QStringLiteral(" MB"); }

    // The token usage card.
    static QString requestsText(qint64 requests);
    static QString usageDetail(const ModelUsage::UsageSummary &summary);
};
