/*
 * Checks how a failure text is searched for the report of a database schema newer than the running
 * build supports, and what advice is then given. A table of texts drives the detection test, with
 * the two version numbers or nothing expected for each.
 */
#include "maintenance/OpenClawSchemaMismatch.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets the test framework print readable values on a mismatch. It finds the function through the
// type's namespace, so this must stay outside the unnamed namespace below.
static void PrintTo(const OpenClawSchemaMismatch &mismatch, std::ostream *stream)
{
    *stream << "{database=" << mismatch.databaseVersion << ", supported=" << mismatch.supportedVersion << '}';
}

namespace {

struct DetectCase
{
    const char *name;
    const char *text;
    std::optional<OpenClawSchemaMismatch> expected;
};

// A result needs both numbers readable and the database's greater than the build's, so 12 against
// 12 gives nothing. In the row with two reports the second, 9 against 3, would qualify, but the
// search ends at the first, 5 against 5. The 20-digit number exceeds 64 bits and gives nothing
// instead of a wrapped value.
const DetectCase detectCases[] = {
    {"gateway error line",
     "[gateway] failed to start: OpenClaw's database uses newer schema version 14; this OpenClaw build supports 12\n",
     OpenClawSchemaMismatch{14, 12}},
    {"without the optional words", "db uses newer schema version 3; build supports 2", OpenClawSchemaMismatch{3, 2}},
    {"letter case and line breaks ignored", "USES NEWER SCHEMA VERSION\t21;\n  This Build Supports   20",
     OpenClawSchemaMismatch{21, 20}},
    {"inside a JSON error text",
     R"({"rpc":{"ok":false,"error":"state.db uses newer schema version 9; this build supports 8"}})",
     OpenClawSchemaMismatch{9, 8}},
    {"build supports the same version", "uses newer schema version 12; this build supports 12", std::nullopt},
    {"build supports a newer version", "uses newer schema version 12; this build supports 13", std::nullopt},
    {"only the first report counts",
     "uses newer schema version 5; this build supports 5\nuses newer schema version 9; this build supports 3",
     std::nullopt},
    {"number too long to read", "uses newer schema version 99999999999999999999; this build supports 1", std::nullopt},
    {"sentence broken off", "uses newer schema version 12", std::nullopt},
    {"digits of another script", "uses newer schema version \xd9\xa1\xd9\xa0; this build supports 9", std::nullopt},
    {"nothing of the kind", "Gateway running and RPC healthy", std::nullopt},
    {"empty", "", std::nullopt},
};

TEST(OpenClawSchemaMismatch, DetectsANewerDatabaseSchema)
{
    for (const DetectCase &row : detectCases)
        EXPECT_EQ(OpenClawSchemaMismatch::detect(QString::fromUtf8(row.text)), row.expected) << row.name;
}

TEST(OpenClawSchemaMismatch, ExplanationSaysToUpdateAndNotToTouchTheDatabase)
{
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ((OpenClawSchemaMismatch{14, 12}).explanation(),
              QStringLiteral("OpenClaw's database uses newer schema version 14; this build supports 12. Update the "
                             "Gateway runtime; do not delete or downgrade the database."));
}

} // namespace
