/*
 * Runs the update rules on literal input, with no server, controller or stored state, so the cases
 * can run in any order. Version comparison comes first because the release status builds on the
 * same ordering and adds the build number as a tie-break. The manifest decoder and the rewriting
 * of download addresses are checked on their own. Most checks are tables whose failure message
 * prints the offending input.
 */
#include "updates/InstallerUpdateManifest.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct VersionCase
{
    const char *a;
    const char *b;
    // Sign of a compared with b. It is matched exactly, so compareVersion must return -1, 0 or 1
    // and not just some negative or positive number.
    int expected;
};

TEST(UpdateVersioningTest, ComparesEveryDotAndCountsNonNumbersAsZero)
{
    // Empty components are dropped, not read as zero: "2..1" gives 2 and 1, equal to "2.1",
    // whereas 2.0.1 would be smaller. A sign is parsed with its number, so "-1" is minus one and
    // sorts below 0.
    const VersionCase cases[] = {
        {"1.2", "1.2.0", 0},
        {"1.10", "1.9", 1},
        {"1.9", "1.10", -1},
        {"1.2.3-beta", "1.2.3", -1}, // the suffixed component reads as 0
        {"", "0.0", 0},
        {"v1", "1", -1},
        {"2..1", "2.1", 0},
        {".3.", "3", 0},
        {"1. 2", "1.2", -1}, // a blank is not a digit
        {"+2", "2", 0},
        {"-1", "0", -1},
        {"99999999999999999999", "1", -1}, // beyond 64 bits: 0
        {"2026.9.6", "2026.10.1", -1},
        {"1.0.0.0.1", "1", 1},
    };
    for (const VersionCase &c : cases) {
        EXPECT_EQ(UpdateVersioning::compareVersion(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected)
            << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, which catches a rule that pads or parses only
        // one side.
        EXPECT_EQ(UpdateVersioning::compareVersion(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.expected)
            << c.b << " vs " << c.a;
    }
}

struct ReleaseCase
{
    const char *latestVersion;
    // Without a value the manifest's latestBuild stays unset, a different input from the blank
    // string, though both must count as no newer build.
    std::optional<const char *> latestBuild;
    const char *expected;
};

TEST(UpdateVersioningTest, TheNewerReleaseRuleWeighsTheBuildOnlyAtAnEqualVersion)
{
    // The running application: 1.4.0, build 120.
    const ReleaseCase cases[] = {
        {"1.5.0", std::nullopt, "Update available"},
        {"1.4.0", "121", "Update available"},
        {"1.4.0", " 121\n", "Update available"}, // trimmed
        {"1.4.0", std::nullopt, "Up to date"},
        {"1.4.0", "   ", "Up to date"},
        {"1.4.0", "120", "Up to date"},
        {"1.3.9", "999", "Up to date"},
        {"1.4", "121", "Update available"},
        {"1.10.0", "1", "Update available"},
    };
    for (const ReleaseCase &c : cases) {
        InstallerUpdateManifest manifest;
        manifest.latestVersion = QString::fromUtf8(c.latestVersion);
        if (c.latestBuild)
            manifest.latestBuild = QString::fromUtf8(*c.latestBuild);
        // "1.4" with build 121 equals 1.4.0 by version, so 121 against 120 decides. "1.3.9" with
        // build 999 loses on version before its build matters.
        EXPECT_EQ(UpdateVersioning::releaseStatus(manifest, QStringLiteral("1.4.0"), QStringLiteral("120")),
                  QString::fromUtf8(c.expected))
            << c.latestVersion << " / " << c.latestBuild.value_or("(none)");
    }
}

TEST(UpdateVersioningTest, TheManifestDecoderIsStrictAboutRequiredKeysAndTypes)
{
    const std::optional<InstallerUpdateManifest> full = InstallerUpdateManifest::decode(
        R"({"latestVersion":"1.5.0","latestBuild":"130","dmgUrl":"https://x.example/q.dmg","notesUrl":"https://x.example/n",)"
        R"("sha256":"AB","channel":"beta","extra":{"nested":true}})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->latestVersion, u"1.5.0"_s);
    EXPECT_EQ(full->latestBuild, u"130"_s);
    EXPECT_EQ(full->notesUrl, u"https://x.example/n"_s);
    EXPECT_EQ(full->sha256, u"AB"_s);
    // Encoding and decoding again must give an equal value. The unknown keys "channel" and "extra"
    // did not stop the first decode.
    EXPECT_EQ(InstallerUpdateManifest::decode(full->encode()), full);

    const std::optional<InstallerUpdateManifest> nulls = InstallerUpdateManifest::decode(
        R"({"latestVersion":" 1.5.0 ","dmgUrl":"https://x.example/q.dmg","latestBuild":null,"sha256":null,"notesUrl":null})");
    ASSERT_TRUE(nulls);
    EXPECT_EQ(nulls->latestVersion, u" 1.5.0 "_s); // kept as received
    EXPECT_FALSE(nulls->latestBuild);
    EXPECT_FALSE(nulls->sha256);
    EXPECT_FALSE(nulls->notesUrl);

    // An optional key may be absent or null, but a wrong type such as a numeric sha256 rejects the
    // whole document, not just that field.
    const char *rejected[] = {
        R"({"latestVersion":"1.5.0"})",                                    // no dmgUrl
        R"({"latestVersion":1.5,"dmgUrl":"https://x.example/q.dmg"})",      // a number
        R"({"latestVersion":null,"dmgUrl":"https://x.example/q.dmg"})",     // null for a required key
        R"({"LatestVersion":"1.5.0","dmgUrl":"https://x.example/q.dmg"})",  // keys are case-sensitive
        R"({"latestVersion":"1.5.0","dmgUrl":"https://x.example/q.dmg","sha256":7})",
        R"(["latestVersion"])",
        "not json",
        "",
    };
    for (const char *document : rejected)
        EXPECT_FALSE(InstallerUpdateManifest::decode(document)) << document;
}

TEST(UpdateVersioningTest, TheOlderImageNameIsRewrittenWhereverItAppears)
{
    EXPECT_EQ(UpdateVersioning::publishedDownloadURL(QStringLiteral("https://d.example/v1/QuillmereInstaller.dmg")),
              u"https://d.example/v1/quillmere.dmg"_s);
    // Both the path and the query are rewritten, so the match is not tied to the end of the
    // address.
    EXPECT_EQ(UpdateVersioning::publishedDownloadURL(QStringLiteral("https://d.example/QuillmereInstaller.dmg?m=/QuillmereInstaller.dmg")),
              u"https://d.example/quillmere.dmg?m=/quillmere.dmg"_s);
    EXPECT_EQ(UpdateVersioning::publishedDownloadURL(QStringLiteral("https://d.example/QuillmereInstaller.dmg.zip")),
              u"https://d.example/quillmere.dmg.zip"_s);
    EXPECT_EQ(UpdateVersioning::publishedDownloadURL(QStringLiteral("https://d.example/other.dmg")), u"https://d.example/other.dmg"_s);
}

} // namespace
