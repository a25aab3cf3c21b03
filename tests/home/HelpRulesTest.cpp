// The Help screen's rules: its tabs and their raw values, the guide's columns at the widths where
// they change, and the status panel's badge word, tint and check lines by health.
#include "home/HelpRules.h"
#include "home/HomeDashboardRules.h"

#include <gtest/gtest.h>

namespace help_rules_test {

using namespace Qt::StringLiterals;

TEST(HelpRules, TabsGoByTheirRawValues)
{
    const QList<HelpTab> tabs = HelpRules::allTabs();
    // The order is part of the rule, not only the set of tabs.
    ASSERT_EQ(tabs, (QList<HelpTab>{HelpTab::StepByStep, HelpTab::Faq, HelpTab::HealthCommands}));
    QStringList raw;
    for (const HelpTab tab : tabs) {
        raw << rawValue(tab);
        // Each raw value must lead back to its own tab, so two tabs can't share one.
        EXPECT_EQ(helpTabFromRawValue(rawValue(tab)), tab);
    }
    EXPECT_EQ(raw, (QStringList{u"Step by step"_s, u"FAQ"_s, u"Health commands"_s}));
    // The match is exact: wrong case, the enumerator's name, an empty string and a trailing space
    // all give no tab.
    for (const QString &unknown : {u"faq"_s, u"stepByStep"_s, QString(), u"Health commands "_s})
        EXPECT_FALSE(helpTabFromRawValue(unknown)) << unknown.toStdString();
}

TEST(HelpRules, TheGuideGainsAColumnEvery270Points)
{
    // Pairs on either side of each change: column n arrives at n * 270 - 10, so the second at 530
    // and the third at 800. Below 260 there is still one column, never zero.
    const struct
    {
        double width;
        int columns;
    } cases[] = {{0, 1}, {259, 1}, {529, 1}, {530, 2}, {799, 2}, {800, 3}, {1069, 3}, {1070, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(HelpRules::guideColumns(c.width), c.columns) << c.width;
}

TEST(HelpRules, TheBadgeAndTintFollowTheHealth)
{
    const struct
    {
        RuntimeHealth health;
        const char16_t *badge;
        const char16_t *tint;
    } cases[] = {
        {RuntimeHealth::Checking, u"Checking", u"muted"},
        {RuntimeHealth::Ready, u"Ready", u"green"},
        {RuntimeHealth::Attention, u"Needs attention", u"orange"},
        {RuntimeHealth::Blocked, u"Blocked", u"red"},
    };
    for (const auto &c : cases) {
        // The badge shows the enum's raw value, so Blocked reads "Blocked" here, while the
        // dashboard's healthWord says "Action required".
        EXPECT_EQ(rawValue(c.health), QString::fromUtf16(c.badge));
        EXPECT_EQ(HomeDashboardRules::healthTint(c.health), QString::fromUtf16(c.tint));
    }
}

TEST(HelpRules, EachCheckLineFollowsItsOwnFlag)
{
    using Line = HelpRules::StatusLine;
    EXPECT_EQ(HelpRules::statusLines(RuntimeSnapshot::checking()),
              (QList<Line>{{u"OpenClaw"_s, u"Checking..."_s, false},
                           {u"Gateway"_s, u"Checking..."_s, false},
                           {u"Model"_s, u"Checking..."_s, false},
                           {u"Authentication"_s, u"Checking..."_s, false}}));

    RuntimeSnapshot blocked = RuntimeSnapshot::checking();
    blocked.health = RuntimeHealth::Blocked;
    blocked.gatewayReady = true;
    blocked.authReady = true;
    blocked.authLabel = u"Authentication ready"_s;
    // A list of its own, taken while the gateway was ready. The flag changes below don't alter it,
    // so lines[3] and lines[2] still describe this first state.
    const QList<Line> lines = HelpRules::statusLines(blocked);
    EXPECT_EQ(lines[1], (Line{u"Gateway"_s, u"Running"_s, true}));
    blocked.gatewayReady = false;
    EXPECT_EQ(HelpRules::statusLines(blocked)[1], (Line{u"Gateway"_s, u"Offline"_s, false}));
    // Not answering replaces Offline as the text of a gateway that isn't ready; the line's flag
    // stays false in both cases.
    blocked.gatewayNotAnswering = true;
    EXPECT_EQ(HelpRules::statusLines(blocked)[1], (Line{u"Gateway"_s, u"Not answering"_s, false}));
    EXPECT_EQ(lines[3], (Line{u"Authentication"_s, u"Authentication ready"_s, true}));
    // The overall health has left Checking, but nobody set the model's own flag, so its line stays
    // unready.
    EXPECT_FALSE(lines[2].ok);
}

} // namespace help_rules_test
