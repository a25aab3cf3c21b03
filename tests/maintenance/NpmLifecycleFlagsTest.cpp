/*
 * Checks from which npm version on the flag that allows openclaw's install script is added.
 */
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include <gtest/gtest.h>

TEST(NpmLifecycleFlags, AllowsOpenClawsInstallScriptFromNpm11Point16On)
{
    const QString allow = QStringLiteral(" --allow-scripts=openclaw");
    // Major and minor compare as numbers: 10.99 is too old although 99 exceeds 16. Without a minor
    // part, as in "11", no flag is given.
    const std::pair<const char *, QString> cases[] = {
        {"11.15.0", QString()},       {"11.15.99", QString()},       {"11.16.0", allow},
        {"12.0.0", allow},            {"11.16", allow},              {" 11.16.0\n", allow},
        {"11.16.0-beta.1", allow},    {"10.99.0", QString()},        {"11", QString()},
        {"", QString()},              {"v", QString()},              {"11..16", allow},
    };
    for (const auto &[version, expected] : cases)
        EXPECT_EQ(OpenClawRuntimeMaintenance::npmLifecycleFlags(QString::fromUtf8(version)), expected) << version;
}
