// The four rows of the local model health check.
#include "models/ModelHealthRow.h"

#include <gtest/gtest.h>

namespace {

// The inputs of one call to rows(), followed by the index of the one row to look at and what it
// must show. The other three rows of that call go unchecked.
struct HealthCase
{
    const char *what;
    QString current, selected, active;
    QStringList downloaded;
    // Changes the verdict of row 2: with nothing configured, cloud mode still reads "Configured"
    // but unhealthy, while a cloud model in local mode reads "Check" and stays healthy.
    bool cloudLike;
    int row;
    const char *detail;
    const char *status;
    // Kept apart from the status because the text does not decide it: "Different" is healthy for
    // the loaded model in row 1 and unhealthy for the configured model in row 3.
    bool healthy;
};

} // namespace

// The rows compare ids with different strictness. With "qwen/qwen3-8b" selected, a loaded
// "qwen3-8b" counts as the same model in row 1, but a downloaded "qwen3-8b" is "Missing" in row 0
// and a configured "lmstudio/qwen3-8b" is "Different" in row 3. Row 3 takes off the "lmstudio/"
// prefix before comparing. When nothing follows the prefix it reports the model as not local,
// although row 2 still shows "lmstudio/" as configured.
TEST(ModelHealthRow, RowsFollowTheSelectionLoadedModelAndConfiguration)
{
    const QString qwen = QStringLiteral("qwen/qwen3-8b");
    const HealthCase cases[] = {
        {"nothing selected", {}, {}, {}, {}, true, 0, "No local model selected", "Missing", false},
        {"nothing loaded", {}, {}, {}, {}, true, 1, "No model currently loaded", "Not loaded", false},
        {"nothing configured in cloud mode", {}, {}, {}, {}, true, 2, "No model configured", "Configured", false},
        {"not local", {}, {}, {}, {}, true, 3, "Current model is not local", "Cloud/OAuth", true},
        {"downloaded", {}, qwen, {}, {qwen}, false, 0, "qwen/qwen3-8b", "OK", true},
        {"downloaded under another key", {}, qwen, {}, {QStringLiteral("qwen3-8b")}, false, 0, "qwen/qwen3-8b", "Missing", false},
        {"loaded without a selection", {}, {}, QStringLiteral("x"), {}, false, 1, "x", "Loaded", true},
        {"loaded by suffix", {}, qwen, QStringLiteral("qwen3-8b"), {}, false, 1, "qwen3-8b", "Loaded", true},
        {"loaded another", {}, qwen, QStringLiteral("gemma"), {}, false, 1, "gemma", "Different", true},
        {"configured exactly", QStringLiteral("lmstudio/qwen3-8b"), qwen, {}, {}, false, 3, "qwen3-8b", "Different", false},
        {"configured and selected", QStringLiteral("lmstudio/qwen3-8b"), QStringLiteral("qwen3-8b"), {}, {}, false, 3,
         "qwen3-8b", "Matches", true},
        {"local mode, cloud model", QStringLiteral("openai/gpt-5.4"), {}, {}, {}, false, 2, "openai/gpt-5.4", "Check", true},
        {"bare prefix", QStringLiteral("lmstudio/"), {}, {}, {}, false, 3, "Current model is not local", "Cloud/OAuth", true},
        {"bare prefix is configured", QStringLiteral("lmstudio/"), {}, {}, {}, false, 2, "lmstudio/", "Configured", true},
    };
    for (const HealthCase &testCase : cases) {
        const QList<ModelHealthRow> rows
            = ModelHealthRow::rows(testCase.current, testCase.selected, testCase.active, testCase.downloaded, testCase.cloudLike);
        // Stops the test before the row index is used on a list that is too short.
        ASSERT_EQ(rows.size(), 4);
        const ModelHealthRow &row = rows[testCase.row];
        EXPECT_EQ(row.detail, QString::fromUtf8(testCase.detail)) << testCase.what;
        EXPECT_EQ(row.status, QString::fromUtf8(testCase.status)) << testCase.what;
        EXPECT_EQ(row.healthy, testCase.healthy) << testCase.what;
    }
    // Titles and icons are checked once, on empty input, since the table above covers just detail,
    // status and health.
    const QList<ModelHealthRow> rows = ModelHealthRow::rows({}, {}, {}, {}, true);
    EXPECT_EQ(rows[0].title, QStringLiteral("Downloaded"));
    EXPECT_EQ(rows[1].icon, QStringLiteral("memorychip"));
    EXPECT_EQ(rows[2].title, QStringLiteral("OpenClaw config"));
    EXPECT_EQ(rows[3].icon, QStringLiteral("checkmark.seal.fill"));
}
