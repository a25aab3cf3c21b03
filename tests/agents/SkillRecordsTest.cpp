// Skills as `skills list` and `skills search` print them: strict decoding, readings, order and the
// Skills screen's filter.
#include "agents/OpenClawSkill.h"
#include "support/FakeTool.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace {

// Puts one skill object through the list decoder, so a test record obeys the same strict rules as
// a whole response. A record that fails to decode marks the test as failed but does not stop it:
// the caller gets a default-constructed skill and its own checks still run.
OpenClawSkill skill(const char *json)
{
    // For {"name":"a"} the bytes become {"skills":[{"name":"a"}]}.
    const QByteArray list = QByteArrayLiteral(R"({"skills":[)") + json + "]}";
    const auto decoded = OpenClawSkillsListResponse::decode(list);
    // value(0) gives a default-constructed skill when the list is empty, where indexing would need
    // at least one entry.
    if (const auto *response = std::get_if<OpenClawSkillsListResponse>(&decoded))
        return response->skills.value(0);
    ADD_FAILURE() << std::get<QString>(decoded).toStdString();
    return {};
}

// Keeps the order of the list, so one comparison checks both which skills are there and how they
// are ordered.
QStringList names(const QList<OpenClawSkill> &skills)
{
    QStringList list;
    for (const OpenClawSkill &entry : skills)
        list << entry.name;
    return list;
}

} // namespace

TEST(SkillRecords, ListDecodingIsStrictAboutTheWholeResponse)
{
    // One bad entry rejects the whole response instead of being skipped. Null in an optional field
    // counts as absent and an unknown key is passed over, but a wrong type fails: eligible null
    // decodes, eligible "true" does not. Only `skills` has to be there at the top; the first row
    // decodes without a workspaceDir.
    const struct
    {
        const char *json;
        bool decodes;
    } cases[] = {
        {R"({"skills":[]})", true},
        {R"({"workspaceDir":"/w"})", false},                                 // no skills
        {R"({"skills":[{"name":"a"},{"description":"b"}]})", false},         // an entry without a name
        {R"({"skills":[{"name":"a","eligible":null}]})", true},
        {R"({"skills":[{"name":"a","eligible":"true"}]})", false},
        {R"({"skills":[{"name":"a","missing":{"bins":"op"}}]})", false},
        {R"({"skills":[{"name":"a","missing":{"env":[1]}}]})", false},
        {R"({"skills":[{"name":"a","blockedByAllowlist":false,"unknown":{}}]})", true},
        {R"({"skills":{"name":"a"}})", false},
        {R"([{"name":"a"}])", false},
        {R"({"skills":[{"name":2}]})", false},
        {R"({"skills":[)", false},
    };
    for (const auto &testCase : cases) {
        const auto decoded = OpenClawSkillsListResponse::decode(testCase.json);
        EXPECT_EQ(std::holds_alternative<OpenClawSkillsListResponse>(decoded), testCase.decodes) << testCase.json;
        if (!testCase.decodes) {
            // A failed decode carries its reason as the QString alternative, and that text must
            // not be empty. If the decode had succeeded against expectation, std::get would throw
            // and fail the test.
            EXPECT_FALSE(std::get<QString>(decoded).isEmpty());
        }
    }
    // `eligible` is an optional, so this asks whether it holds a value at all: null must leave it
    // unset, and a stored false would fail here.
    EXPECT_FALSE(skill(R"({"name":"a","eligible":null})").eligible);
}

TEST(SkillRecords, TheRealToolsListDecodesWithItsEmptyMissingRecords)
{
    QFile file(fixturePath(QStringLiteral("agents/skills-list-real.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto decoded = OpenClawSkillsListResponse::decode(file.readAll());
    // The message after << is evaluated only when the assertion fails, so std::get<QString> is not
    // reached while the variant holds a response.
    ASSERT_TRUE(std::holds_alternative<OpenClawSkillsListResponse>(decoded)) << std::get<QString>(decoded).toStdString();
    const OpenClawSkillsListResponse &response = std::get<OpenClawSkillsListResponse>(decoded);
    EXPECT_EQ(response.workspaceDir, QStringLiteral("/Users/ada/.openclaw/workspace"));
    // Fatal, because first() further down needs a list that is not empty.
    ASSERT_EQ(response.skills.size(), 57);
    // 2026.9.6 prints five empty lists for a skill that lacks nothing.
    const auto lacking = std::count_if(response.skills.begin(), response.skills.end(),
                                       [](const OpenClawSkill &entry) { return entry.lacksRequirements(); });
    // Counts the records that are present, whatever they hold. All 57 skills carry one but only 35
    // have an entry in it, so the mere presence of `missing` must not be read as a lack; the other
    // 22 have nothing to install.
    const auto withRecord = std::count_if(response.skills.begin(), response.skills.end(),
                                          [](const OpenClawSkill &entry) { return entry.missing.has_value(); });
    EXPECT_EQ(withRecord, 57);
    EXPECT_EQ(lacking, 35);
    EXPECT_EQ(response.skills.first().missing->summary(), QStringLiteral("Missing bins: op"));
}

TEST(SkillRecords, EncodingWritesTheDecodedKeysAndLeavesOutAbsentValues)
{
    QFile file(fixturePath(QStringLiteral("agents/skills-list-real.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto decoded = OpenClawSkillsListResponse::decode(file.readAll());
    const OpenClawSkillsListResponse &response = std::get<OpenClawSkillsListResponse>(decoded);
    // Encodes, decodes and encodes again, and the two texts must be equal byte for byte. This can
    // be compared because QJsonObject keeps its keys sorted, whatever order they were inserted in.
    // Which keys get written is settled by the exact objects below.
    const QByteArray encoded = QJsonDocument(response.toJson()).toJson();
    const auto again = OpenClawSkillsListResponse::decode(encoded);
    ASSERT_TRUE(std::holds_alternative<OpenClawSkillsListResponse>(again));
    EXPECT_EQ(QJsonDocument(std::get<OpenClawSkillsListResponse>(again).toJson()).toJson(), encoded);
    // Absent and empty are kept apart: the null `eligible` leaves no key behind, while the empty
    // `os` list is written back as []. The four lists that were not given stay out as well. The
    // parentheses around the expected object keep its commas from splitting the macro's arguments.
    EXPECT_EQ(skill(R"({"name":"a","eligible":null,"missing":{"os":[]}})").toJson(),
              (QJsonObject{{QStringLiteral("name"), QStringLiteral("a")},
                           {QStringLiteral("missing"), QJsonObject{{QStringLiteral("os"), QJsonArray()}}}}));

    // `extra` is ignored on reading and so cannot come back, and the absent displayName, summary
    // and version add no keys.
    const auto search = OpenClawSkillsSearchResponse::decode(R"({"results":[{"slug":"w","ownerHandle":"ada","extra":1}]})");
    EXPECT_EQ(std::get<OpenClawSkillsSearchResponse>(search).toJson(),
              (QJsonObject{{QStringLiteral("results"), QJsonArray{QJsonObject{{QStringLiteral("slug"), QStringLiteral("w")},
                                                                              {QStringLiteral("ownerHandle"), QStringLiteral("ada")}}}}}));
}

TEST(SkillRecords, MissingSummaries)
{
    // Each list with entries gives one part, parts are joined by a middle dot and entries by a
    // comma. With bins [op] and env [A_KEY, B_KEY] that makes two parts, "Missing bins: op" and
    // "Missing env: A_KEY, B_KEY". No entries at all reads "Ready", and an entry's own blanks are
    // kept, as " x " shows. `entries` is the expected lacksRequirements().
    const struct
    {
        const char *missing;
        const char *summary;
        bool entries;
    } cases[] = {
        {"{}", "Ready", false},
        {R"({"bins":[],"anyBins":[],"env":[],"config":[],"os":[]})", "Ready", false},
        {R"({"bins":["op"],"env":["A_KEY","B_KEY"]})", "Missing bins: op \u00B7 Missing env: A_KEY, B_KEY", true},
        {R"({"bins":["a","b"],"anyBins":["c"],"env":[],"config":[],"os":["darwin"]})",
         "Missing bins: a, b \u00B7 Needs one of: c \u00B7 OS: darwin", true},
        {R"({"config":[" x "]})", "Missing config:  x ", true},
    };
    for (const auto &testCase : cases) {
        const OpenClawSkill entry = skill(QByteArray(R"({"name":"s","missing":)") + testCase.missing + "}");
        // Even {} has to give a record that is present. The check is fatal because the record is
        // dereferenced on the next line.
        ASSERT_TRUE(entry.missing) << testCase.missing;
        EXPECT_EQ(entry.missing->summary(), QString::fromUtf8(testCase.summary)) << testCase.missing;
        EXPECT_EQ(entry.lacksRequirements(), testCase.entries) << testCase.missing;
    }
}

TEST(SkillRecords, SourceLabelsActiveRuleAndClawHubOrigin)
{
    // An absent source is "Unknown" but an empty one stays empty. In "my-openclaw-extra-SKILLS"
    // the openclaw piece drops out, hyphens turn into blanks and each word gets one leading
    // capital: "My Extra Skills". Eligible, modelVisible or commandVisible is each enough to be
    // active, userInvocable is not, and disabled overrides them. The ClawHub origin is recognised
    // in either letter case.
    const struct
    {
        const char *json;
        const char *label;
        bool active;
        bool clawHub;
    } cases[] = {
        {R"({"name":"s"})", "Unknown", false, false},
        {R"({"name":"s","source":""})", "", false, false},
        {R"({"name":"s","source":"openclaw-bundled","eligible":true})", "Bundled", true, false},
        {R"({"name":"s","source":"my-openclaw-extra-SKILLS","modelVisible":true})", "My Extra Skills", true, false},
        {R"({"name":"s","source":"ClawHub / ada-lovelace","commandVisible":true})", "Clawhub / Ada Lovelace", true, true},
        {R"({"name":"s","source":"clawhub","eligible":true,"disabled":true})", "Clawhub", false, false},
        {R"({"name":"s","userInvocable":true})", "Unknown", false, false},
    };
    for (const auto &testCase : cases) {
        const OpenClawSkill entry = skill(testCase.json);
        EXPECT_EQ(entry.sourceLabel(), QString::fromUtf8(testCase.label)) << testCase.json;
        EXPECT_EQ(entry.isActive(), testCase.active) << testCase.json;
        EXPECT_EQ(entry.hasClawHubOrigin(), testCase.clawHub) << testCase.json;
    }
}

TEST(SkillRecords, InstalledOrderIgnoresLetterCaseAndKeepsTheToolsOrderOfEquals)
{
    // The three spellings of alpha compare as equal, so they must come out in the order they went
    // in, which takes a stable sort. Their different capitals are what tells them apart in the
    // result.
    QList<OpenClawSkill> skills{skill(R"({"name":"beta"})"), skill(R"({"name":"Alpha","source":"first"})"),
                                skill(R"({"name":"alpha","source":"second"})"), skill(R"({"name":"Charlie"})"),
                                skill(R"({"name":"ALPHA","source":"third"})")};
    OpenClawSkill::sortInstalled(skills);
    EXPECT_EQ(names(skills), (QStringList{QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("ALPHA"),
                                          QStringLiteral("beta"), QStringLiteral("Charlie")}));
}

TEST(SkillRecords, VisibleSkillsPerFilterAndQuery)
{
    // The filters overlap. "Ready" shows the active skills, so `lacks` is there despite its
    // missing binary, and `visible-only` through modelVisible alone. "Needs setup" takes whatever
    // is disabled, not eligible or lacking something, so both appear again. "Broken" is narrower:
    // disabled or lacking, which leaves out `bare`, whose eligible is merely unset.
    const QList<OpenClawSkill> installed{
        skill(R"({"name":"ready","eligible":true,"source":"openclaw-bundled"})"),
        skill(R"({"name":"visible-only","eligible":false,"modelVisible":true,"description":"Weather Radar"})"),
        skill(R"({"name":"off","eligible":true,"disabled":true})"),
        skill(R"({"name":"lacks","eligible":true,"missing":{"bins":["op"]}})"),
        skill(R"({"name":"empty-missing","eligible":true,"missing":{"bins":[],"env":[]}})"),
        skill(R"({"name":"bare"})"),
    };
    // Filter names match by exact letter case and an unknown one, such as "ready", shows the whole
    // list. The query is trimmed, ignores case and matches inside words: "RADAR" is found in a
    // description, " bundled " through the source, "ack" in the name `lacks`. Blanks alone count
    // as no query.
    const struct
    {
        const char *filter;
        const char *query;
        QStringList shown;
    } cases[] = {
        {"Installed", "", names(installed)},
        {"Installed", "  \n", names(installed)},
        {"ready", "", names(installed)},
        {"Ready", "", {QStringLiteral("ready"), QStringLiteral("visible-only"), QStringLiteral("lacks"), QStringLiteral("empty-missing")}},
        {"Needs setup", "", {QStringLiteral("visible-only"), QStringLiteral("off"), QStringLiteral("lacks"), QStringLiteral("bare")}},
        {"Broken", "", {QStringLiteral("off"), QStringLiteral("lacks")}},
        {"Installed", "RADAR", {QStringLiteral("visible-only")}},
        {"Installed", " bundled ", {QStringLiteral("ready")}},
        {"Ready", "ack", {QStringLiteral("lacks")}},
        {"Broken", "nothing", {}},
    };
    for (const auto &testCase : cases) {
        // The search texts are a second list beside the skills and must be made from the same list
        // that is passed in.
        EXPECT_EQ(names(OpenClawSkill::visible(installed, OpenClawSkill::searchTexts(installed),
                                               QString::fromUtf8(testCase.filter), QString::fromUtf8(testCase.query))),
                  testCase.shown)
            << testCase.filter << " / " << testCase.query;
    }
}

TEST(SkillRecords, TestReports)
{
    // The name is trimmed and an unset flag prints "no". `off` is eligible and visible to the
    // model, yet being disabled and lacking a binary makes it "Needs setup". `bare` has no flags
    // and becomes "Limited", while its absent record still counts as requirements met.
    const struct
    {
        const char *json;
        const char *report;
    } cases[] = {
        {R"({"name":" bare "})",
         "Skill: bare\nStatus: Limited\nSource: Unknown\nVisible to model: no\nUser invocable: no\nCommand visible: no\n"
         "Requirements: OK\nUsed by: available to OpenClaw agents/chats when active"},
        {R"({"name":"off","disabled":true,"eligible":true,"source":"openclaw-bundled","modelVisible":true,
             "userInvocable":true,"commandVisible":false,"missing":{"bins":["op"],"os":["darwin"]}})",
         "Skill: off\nStatus: Needs setup\nSource: Bundled\nVisible to model: yes\nUser invocable: yes\nCommand visible: no\n"
         "Missing: Missing bins: op \u00B7 OS: darwin\nUsed by: available to OpenClaw agents/chats when active"},
        // A record of empty lists says nothing is missing.
        {R"({"name":"fine","eligible":true,"missing":{"bins":[],"anyBins":[],"env":[],"config":[],"os":[]}})",
         "Skill: fine\nStatus: Ready\nSource: Unknown\nVisible to model: no\nUser invocable: no\nCommand visible: no\n"
         "Requirements: OK\nUsed by: available to OpenClaw agents/chats when active"},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(skill(testCase.json).testReport(), QString::fromUtf8(testCase.report)) << testCase.json;
}

TEST(SkillRecords, SearchHitsBecomeClawHubSkills)
{
    const auto decoded = OpenClawSkillsSearchResponse::decode(
        R"({"results":[{"slug":"weather","displayName":"Weather","summary":"Forecasts","version":"1.2.0","ownerHandle":"ada"},
                       {"slug":"radar","ownerHandle":""},{"slug":"plain"}]})");
    ASSERT_TRUE(std::holds_alternative<OpenClawSkillsSearchResponse>(decoded));
    QList<OpenClawSkill> hits;
    for (const OpenClawHubSkill &hit : std::get<OpenClawSkillsSearchResponse>(decoded).results)
        hits << hit.asSkill();
    // Fatal, since the checks below index three hits.
    ASSERT_EQ(hits.size(), 3);
    // The name comes from the slug, not from the display name "Weather": it is the name that an
    // install passes to the tool.
    EXPECT_EQ(hits[0].name, QStringLiteral("weather"));
    EXPECT_EQ(hits[0].description, QStringLiteral("Forecasts"));
    EXPECT_EQ(hits[0].source, QStringLiteral("ClawHub / ada"));
    // An empty owner is still an owner that was given, so the separator stays; only an absent one
    // leaves the bare "ClawHub".
    EXPECT_EQ(hits[1].source, QStringLiteral("ClawHub / "));
    EXPECT_EQ(hits[2].source, QStringLiteral("ClawHub"));
    // This hit has nothing but a slug, so both flags are set by the conversion and not by the
    // response. User invocable alone does not make a skill active, which is why isActive() is
    // false below.
    EXPECT_EQ(hits[2].userInvocable, true);
    EXPECT_EQ(hits[2].bundled, false);
    EXPECT_FALSE(hits[2].isActive());
    EXPECT_TRUE(hits[2].hasClawHubOrigin());

    // Search responses are decoded as strictly as lists: a hit without a slug, a response without
    // `results` and a version that is a number each give the error text.
    for (const char *bad : {R"({"results":[{"summary":"x"}]})", R"({"hits":[]})", R"({"results":[{"slug":"a","version":1}]})"})
        EXPECT_TRUE(std::holds_alternative<QString>(OpenClawSkillsSearchResponse::decode(bad))) << bad;
}
