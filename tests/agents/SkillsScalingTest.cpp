// Ten times the skills cost about ten times the time: decoding and sorting a list (once per
// refresh, on a worker) and the Skills screen's filter with a search text (on every keystroke).
#include "agents/OpenClawSkill.h"
#include "support/LinearTime.h"
#include "support/SkillListSample.h"

namespace {

QList<OpenClawSkill> decodedAndSorted(const QByteArray &json)
{
    auto decoded = OpenClawSkillsListResponse::decode(json);
    QList<OpenClawSkill> skills = std::get<OpenClawSkillsListResponse>(decoded).skills;
    OpenClawSkill::sortInstalled(skills);
    return skills;
}

} // namespace

TEST(SkillsScaling, DecodingSortingAndFilteringGrowLinearly)
{
    keepLargeBlocksOnTheHeap();
    const QByteArray small = skillListSample(1000);
    const QByteArray large = skillListSample(10000);
    ASSERT_EQ(decodedAndSorted(large).size(), 10000);
    std::pair<double, double> times;
    EXPECT_TRUE(scalesWithin(
        tenfoldLinearBound, [&] { decodedAndSorted(small); }, [&] { decodedAndSorted(large); }, &times, 3))
        << "decode and sort: " << times.first << " ns for 1,000, " << times.second << " ns for 10,000";

    const QList<OpenClawSkill> smallList = decodedAndSorted(small);
    const QList<OpenClawSkill> largeList = decodedAndSorted(large);
    const QStringList smallTexts = OpenClawSkill::searchTexts(smallList);
    const QStringList largeTexts = OpenClawSkill::searchTexts(largeList);
    const QString query = QStringLiteral("task number 1");
    ASSERT_FALSE(OpenClawSkill::visible(largeList, largeTexts, QStringLiteral("Ready"), query).isEmpty());
    EXPECT_TRUE(scalesWithin(
        tenfoldLinearBound, [&] { OpenClawSkill::visible(smallList, smallTexts, QStringLiteral("Ready"), query); },
        [&] { OpenClawSkill::visible(largeList, largeTexts, QStringLiteral("Ready"), query); }, &times))
        << "filter: " << times.first << " ns for 1,000, " << times.second << " ns for 10,000";
}
