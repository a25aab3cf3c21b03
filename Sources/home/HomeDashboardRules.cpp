/*
 * Turns a runtime snapshot, the channel, skill and job lists and the activity texts into the
 * wording, counts, tint names and rows that a dashboard displays. Nothing is kept between calls,
 * so each answer follows from its arguments. The counting functions produce plain numbers that a
 * caller hands on to the summary functions and to actionItems, which take numbers instead of the
 * lists. activityFeed builds its rows from lastLines, and healthDetail joins routeLabel with the
 * snapshot's own freshness label.
 */
#include "home/HomeDashboardRules.h"

#include <algorithm>
#include <cmath>

namespace {

// Built during static initialisation, so the functions that join with it must not be called from
// another source's static initialisers, where it may not exist yet.
const QString homeSeparator = QStringLiteral(" · ");

} // namespace

QList<HomeDashboardRules::ReadinessCheck> HomeDashboardRules::readinessChecks(const RuntimeSnapshot &snapshot)
{
    return {
        {QStringLiteral("OpenClaw"), snapshot.openClawInstalled},
        {QStringLiteral("Gateway"), snapshot.gatewayReady},
        {QStringLiteral("Model"), snapshot.modelReady},
        {QStringLiteral("Authentication"), snapshot.authReady},
    };
}

QString HomeDashboardRules::routeLabel(RuntimeRoute route)
{
    // There is no default case, so a compiler can warn when a new route is added here without a
    // label. Unavailable, and a value outside the enumeration, reach the return after the switch.
    switch (route) {
    case RuntimeRoute::Cloud: return QStringLiteral("Cloud LLM");
    case RuntimeRoute::OAuth: return QStringLiteral("OAuth LLM");
    case RuntimeRoute::Local: return QStringLiteral("Local LLM");
    case RuntimeRoute::Custom: return QStringLiteral("Custom LLM");
    case RuntimeRoute::Unavailable: break;
    }
    return QStringLiteral("Not configured");
}

QString HomeDashboardRules::healthDetail(const RuntimeSnapshot &snapshot, platform::ReferenceDate now)
{
    return routeLabel(snapshot.route) + homeSeparator + snapshot.freshnessLabel(now);
}

QString HomeDashboardRules::healthWord(RuntimeHealth health)
{
    // Checking shares the fallback after the switch, so an unexpected value reads as still being
    // checked and not as ready. healthTint follows the same pattern with "muted".
    switch (health) {
    case RuntimeHealth::Checking: break;
    case RuntimeHealth::Ready: return QStringLiteral("Ready");
    case RuntimeHealth::Attention: return QStringLiteral("Needs attention");
    case RuntimeHealth::Blocked: return QStringLiteral("Action required");
    }
    return QStringLiteral("Checking...");
}

QString HomeDashboardRules::healthTint(RuntimeHealth health)
{
    switch (health) {
    case RuntimeHealth::Checking: break;
    case RuntimeHealth::Ready: return QStringLiteral("green");
    case RuntimeHealth::Attention: return QStringLiteral("orange");
    case RuntimeHealth::Blocked: return QStringLiteral("red");
    }
    return QStringLiteral("muted");
}

QString HomeDashboardRules::readinessButtonTitle(RuntimeHealth health)
{
    // The title asks the same predicate that decides what the press does, so the two cannot drift
    // apart. Attention therefore reads "Check now", because only Blocked leads to Help.
    return readinessButtonOpensHelp(health) ? QStringLiteral("Resolve issue") : QStringLiteral("Check now");
}

int HomeDashboardRules::connectedChannels(const QList<ChannelInfo> &channels)
{
    // Either flag is enough, and a channel with both set still counts once.
    return int(std::count_if(channels.cbegin(), channels.cend(),
                             [](const ChannelInfo &channel) { return channel.connected || channel.running; }));
}

int HomeDashboardRules::accountCount(const QList<ChannelInfo> &channels)
{
    // Sums over every channel, connected or not, and narrows to int only at the end.
    qsizetype accounts = 0;
    for (const ChannelInfo &channel : channels)
        accounts += channel.accounts.size();
    return int(accounts);
}

int HomeDashboardRules::activeSkills(const QList<OpenClawSkill> &skills)
{
    return int(std::count_if(skills.cbegin(), skills.cend(), [](const OpenClawSkill &skill) { return skill.isActive(); }));
}

int HomeDashboardRules::activeCronJobs(const QList<CronJobInfo> &jobs)
{
    return int(std::count_if(jobs.cbegin(), jobs.cend(), [](const CronJobInfo &job) { return job.enabled; }));
}

QString HomeDashboardRules::channelsSummary(int connected, int total)
{
    // An empty list that did load reads the same as one that has not, since only the total is seen
    // here. With 2 and 5 the result is "2 connected · 5 available".
    if (total == 0)
        return QStringLiteral("Not loaded");
    return QString::number(connected) + QStringLiteral(" connected") + homeSeparator + QString::number(total)
         + QStringLiteral(" available");
}

QString HomeDashboardRules::skillsSummary(int active, int total)
{
    if (total == 0)
        return QStringLiteral("Not loaded");
    return QString::number(active) + QStringLiteral(" active") + homeSeparator + QString::number(total)
         + QStringLiteral(" installed");
}

QString HomeDashboardRules::cronSummary(int active, int total)
{
    // Zero jobs is worded as a normal state here, unlike in the two summaries above. Jobs that are
    // all switched off still show their total: 0 and 3 give "0 active · 3 jobs".
    if (total == 0)
        return QStringLiteral("No active jobs");
    return QString::number(active) + QStringLiteral(" active") + homeSeparator + QString::number(total)
         + QStringLiteral(" jobs");
}

bool HomeDashboardRules::modelNeedsSetup(const RuntimeSnapshot &snapshot)
{
    // The ids must match exactly, including case. actionItems tests the same three and also
    // "auth", so a sign-in issue alone does not count as missing model setup; a new model id
    // belongs in both places.
    return std::any_of(snapshot.issues.cbegin(), snapshot.issues.cend(), [](const RuntimeIssue &issue) {
        return issue.id == QLatin1String("model") || issue.id == QLatin1String("local-model")
            || issue.id == QLatin1String("lmstudio");
    });
}

QList<HomeDashboardRules::ActionItem> HomeDashboardRules::actionItems(const RuntimeSnapshot &snapshot,
                                                                      int connectedChannels, int activeSkills,
                                                                      int activeCronJobs, const Screens &screens)
{
    // Inside this function connectedChannels, activeSkills and activeCronJobs are the int
    // parameters, which hide the static functions of the same names.
    QList<ActionItem> items;
    // Issues keep the snapshot's order; a blocking one is not moved ahead of a warning. Since they
    // are added first, they also push suggestions out of the final cut.
    for (const RuntimeIssue &issue : snapshot.issues) {
        const bool blocking = issue.severity == RuntimeIssue::Severity::Blocking;
        // Model and sign-in problems are solved on the Models screen; the rest on Help.
        const bool aboutModels = issue.id == QLatin1String("model") || issue.id == QLatin1String("local-model")
                              || issue.id == QLatin1String("lmstudio") || issue.id == QLatin1String("auth");
        items.append({issue.title, issue.detail,
                      blocking ? QStringLiteral("exclamationmark.octagon.fill")
                               : QStringLiteral("exclamationmark.triangle.fill"),
                      blocking ? QStringLiteral("red") : QStringLiteral("orange"),
                      aboutModels ? screens.models : screens.healthCenter});
    }
    if (connectedChannels == 0)
        items.append({QStringLiteral("Connect first channel"), QStringLiteral("Telegram, Discord, WhatsApp, Slack and more."),
                      QStringLiteral("plus.message.fill"), QStringLiteral("blue"), screens.channelSetup});
    if (activeSkills == 0)
        items.append({QStringLiteral("Activate useful skills"), QStringLiteral("Add tools OpenClaw can use immediately."),
                      QStringLiteral("wand.and.stars"), QStringLiteral("accent"), screens.skills});
    if (activeCronJobs == 0)
        items.append({QStringLiteral("Create first automation"), QStringLiteral("Schedule recurring checks or reminders."),
                      QStringLiteral("calendar.badge.plus"), QStringLiteral("purple"), screens.cronJobs});
    // Must come after all the other additions: the chat entry appears only when there is no issue
    // and all three counts are above zero.
    if (items.isEmpty())
        items.append({QStringLiteral("Open OpenClaw Chat"), QStringLiteral("Everything essential is ready."),
                      QStringLiteral("message.badge.waveform"), QStringLiteral("green"), openChatTarget});
    // With three issues and all three counts at zero, six items are built and only the issues and
    // "Connect first channel" remain. A shorter list passes unchanged.
    return items.mid(0, 4);
}

QStringList HomeDashboardRules::lastLines(const QString &text, int count)
{
    // From the end backwards, so that a long log costs only its last lines.
    QStringList lines;
    qsizetype end = text.size();
    // Stopping at zero also keeps end - 1 from becoming -1, which lastIndexOf takes as the last
    // character and would start the search over. A count of zero or less gives an empty list.
    while (end > 0 && lines.size() < count) {
        const qsizetype feed = text.lastIndexOf(QLatin1Char('\n'), end - 1);
        const QString line = text.mid(feed + 1, end - feed - 1).trimmed();
        if (!line.isEmpty())
            lines.prepend(line);
        // The line feed just found becomes the exclusive end of the line before it. For "a\n\nb\n"
        // and a count of 2, end goes 5, 4, 2, 1, 0; the two empty pieces are skipped and the
        // result is "a", "b".
        end = feed < 0 ? 0 : feed;
    }
    return lines;
}

QList<HomeDashboardRules::FeedItem> HomeDashboardRules::activityFeed(const FeedTexts &texts)
{
    struct Source
    {
        QString name;
        QString icon;
        QString tint;
    };
    // Matched to the texts by index, so this order must stay that of FeedTexts; reordering one
    // alone would put a text under another source's name and icon.
    static const std::array<Source, 5> sources = {{
        {QStringLiteral("Channels"), QStringLiteral("bubble.left.and.bubble.right.fill"), QStringLiteral("blue")},
        {QStringLiteral("Skills"), QStringLiteral("wand.and.stars"), QStringLiteral("accent")},
        {QStringLiteral("Health"), QStringLiteral("cross.case.fill"), QStringLiteral("orange")},
        {QStringLiteral("Usage"), QStringLiteral("chart.bar.xaxis"), QStringLiteral("green")},
        {QStringLiteral("Models"), QStringLiteral("cpu.fill"), QStringLiteral("purple")},
    }};

    QList<FeedItem> items;
    // The limit is tested before each source, and a source adds up to two rows, so the list can
    // reach six. If the first three sources have two lines each, the last two are not read and the
    // closing cut drops the sixth row.
    for (std::size_t index = 0; index < sources.size() && items.size() < 5; ++index) {
        const Source &source = sources[index];
        const QStringList lines = lastLines(texts[index], 2);
        for (qsizetype line = 0; line < lines.size(); ++line)
            items.append({source.name, lines[line], line == 0 ? QStringLiteral("Latest") : QStringLiteral("Follow-up"),
                          source.icon, source.tint});
    }
    // Texts holding nothing but white space also end here, because lastLines drops blank lines.
    if (items.isEmpty())
        return {
            {QStringLiteral("Home"), QStringLiteral("No activity yet"), QStringLiteral("Run Refresh to load OpenClaw status."),
             QStringLiteral("sparkles"), QStringLiteral("accent")},
            {QStringLiteral("Channels"), QStringLiteral("Connect channels to start receiving messages"),
             QStringLiteral("Telegram, Discord, WhatsApp and more."), QStringLiteral("bubble.left.and.bubble.right.fill"),
             QStringLiteral("blue")},
            {QStringLiteral("Models"), QStringLiteral("Open Models to verify inference setup"),
             QStringLiteral("Check cloud or local model readiness."), QStringLiteral("cpu.fill"), QStringLiteral("purple")},
        };
    return items.mid(0, 5);
}

QString HomeDashboardRules::channelsCardDetail(int total, int accounts)
{
    // "accounts" also for one: the card reads as a tally.
    return QString::number(total) + QStringLiteral(" available") + homeSeparator + QString::number(accounts)
         + QStringLiteral(" accounts");
}

double HomeDashboardRules::meterFillWidth(double width, double value)
{
    // NaN compares false with both bounds and would pass through clamp, so it is replaced first.
    // At a width of 200, a value of 0.5 gives 100, while 0.01 gives 2 and is raised to 6.
    const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    return std::max(6.0, width * clamped);
}

QString HomeDashboardRules::cpuLabel(double percent)
{
    // Expects a percentage, not the 0 to 1 share that meterFillWidth takes: 12.6 becomes "13%".
    return QString::asprintf("%.0f%%", percent);
}

QString HomeDashboardRules::memoryLabel(double used, double total)
{
    return QString::asprintf("%.1f / %.1f GB", used, total);
}

QString HomeDashboardRules::swapLabel(double used, double total)
{
    // Two decimals, where memory has one, keep a small amount visible: 0.04 would otherwise print
    // as 0.0.
    return QString::asprintf("%.2f / %.2f GB", used, total);
}

QString HomeDashboardRules::requestsText(qint64 requests)
{
    return requests == 1 ? QStringLiteral("1 request") : QString::number(requests) + QStringLiteral(" requests");
}

QString HomeDashboardRules::usageDetail(const ModelUsage::UsageSummary &summary)
{
    // The token total decides, not the request count, so requests that recorded no tokens still
    // read as no usage.
    if (summary.totalTokens == 0)
        return QStringLiteral("No recorded usage yet");
    return requestsText(summary.requestCount) + homeSeparator + QStringLiteral("in ")
         + ModelUsage::formatTokenCount(summary.inputTokens) + QStringLiteral(" / out ")
         + ModelUsage::formatTokenCount(summary.outputTokens);
}
