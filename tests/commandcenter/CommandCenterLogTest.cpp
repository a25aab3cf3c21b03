// The command centre's log: its cap, its raw values and texts, and what it keeps out.
#include "CommandCenterFixture.h"

namespace command_center_log_test {

using LogLevel = CommandCenterLogEntry::LogLevel;

// Log entries go in through CommandCenterLog directly or through the view model's addLog, and are
// read back as entries, as model rows or as formatted text. The cap, the raw values and the plain
// line are tested without a view model. Tests of the initial state, entry identity and secrets run
// on CommandCenterFixture, under the alias CommandCenterState, and read the log through its
// logLines().
TEST(CommandCenterLog, TheFiveHundredAndFirstEntryPushesOutTheFirst)
{
    CommandCenterLog log;
    // Attached before the first append, so that the row signals of every insertion and removal are
    // checked, including those at the cap; an inconsistency aborts the test.
    QAbstractItemModelTester tester(&log, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int i = 1; i <= 501; ++i)
        log.append({.level = LogLevel::Info, .message = QString::number(i)});
    ASSERT_EQ(log.rowCount(), 500);
    // 501 entries into 500 places leaves 2 to 501, so row 499 is the last one and must agree with
    // entries().
    EXPECT_EQ(log.entries().constFirst().message, QStringLiteral("2"));
    EXPECT_EQ(log.entries().constLast().message, QStringLiteral("501"));
    EXPECT_EQ(log.data(log.index(499), CommandCenterLog::MessageRole), QStringLiteral("501"));
    log.clear();
    EXPECT_EQ(log.rowCount(), 0);
}

TEST(CommandCenterLog, RawValuesAreExactlyTheLabels)
{
    // The label is the raw value, not the enumerator's name: Warning is "WARN", so "WARNING" and
    // "success" give nullopt. Matching is also case-sensitive, which is why "ok" fails.
    const std::pair<const char *, std::optional<LogLevel>> levels[] = {
        {"INFO", LogLevel::Info},   {"WARN", LogLevel::Warning}, {"ERROR", LogLevel::Error}, {"OK", LogLevel::Success},
        {"CMD", LogLevel::Command}, {"success", std::nullopt},   {"ok", std::nullopt},       {"WARNING", std::nullopt}};
    for (const auto &[raw, level] : levels) {
        EXPECT_EQ(CommandCenterLogEntry::fromRawValue(QString::fromUtf8(raw)), level) << raw;
        // Only a recognised text can be converted back, since dereferencing an empty optional is
        // undefined.
        if (level) {
            EXPECT_EQ(CommandCenterLogEntry::rawValue(*level), QString::fromUtf8(raw));
        }
    }
    using Status = CommandCenterViewModel::GatewayStatus;
    const std::pair<const char *, std::optional<Status>> statuses[]
        = {{"Online", Status::Online},   {"Offline", Status::Offline},      {"Error", Status::Error},
           {"Unknown", Status::Unknown}, {"Checking...", Status::Checking}, {"checking", std::nullopt},
           {"online", std::nullopt}};
    for (const auto &[raw, status] : statuses) {
        EXPECT_EQ(CommandCenterViewModel::gatewayStatusFromRawValue(QString::fromUtf8(raw)), status) << raw;
        if (status) {
            EXPECT_EQ(CommandCenterViewModel::rawValue(*status), QString::fromUtf8(raw));
        }
    }
    using State = HealthCheckItem::State;
    // "Failed " with its trailing space gives nullopt, so the input is not trimmed before it is
    // compared.
    const std::pair<const char *, std::optional<State>> states[]
        = {{"OK", State::Ok},    {"Warning", State::Warning}, {"Failed", State::Failed},
           {"ok", std::nullopt}, {"WARNING", std::nullopt},   {"Failed ", std::nullopt}};
    for (const auto &[raw, state] : states)
        EXPECT_EQ(HealthCheckItem::fromRawValue(QString::fromUtf8(raw)), state) << raw;
}

TEST(CommandCenterLog, PlainLineShowsTheLocalClockTimeAndTheLabel)
{
    // A QDateTime built without a time zone is in local time, so 14:03:27 is expected whatever
    // zone the machine is in.
    const QDateTime time(QDate(2026, 3, 1), QTime(14, 3, 27));
    const CommandCenterLogEntry entry{
        .timestamp = time, .level = LogLevel::Error, .message = QStringLiteral("Gateway start failed (exit 1)")};
    EXPECT_EQ(entry.plainLine(), QStringLiteral("[14:03:27] [ERROR] Gateway start failed (exit 1)"));
}

using CommandCenterState = CommandCenterFixture;

TEST_F(CommandCenterState, StartsEmptyAndKeepsEveryEntryWithItsOwnIdentity)
{
    EXPECT_EQ(model->gatewayStatus(), CommandCenterViewModel::GatewayStatus::Unknown);
    EXPECT_EQ(model->log().entries().size(), 0);
    EXPECT_EQ(model->systemInfo(), CommandCenterSystemInfo());
    EXPECT_EQ(model->perfAdvice(), QStringLiteral("Machine is stable"));
    EXPECT_EQ(model->healthCheckSummary(), QStringLiteral("Not checked yet"));
    // An empty message still makes an entry. It reads "INFO " because logLines() joins the level,
    // a space and the message.
    model->addLog(LogLevel::Info, QString());
    model->addLog(LogLevel::Info, QStringLiteral("same"));
    model->addLog(LogLevel::Info, QStringLiteral("same"));
    EXPECT_EQ(logLines(),
              (QStringList{QStringLiteral("INFO "), QStringLiteral("INFO same"), QStringLiteral("INFO same")}));
    // The two entries have the same level and text, so only the id can tell them apart.
    EXPECT_NE(model->log().entries().at(1).id, model->log().entries().at(2).id);
}

TEST_F(CommandCenterState, ASecretInAMessageNeverReachesTheLog)
{
    model->addLog(LogLevel::Info, QStringLiteral("OPENCLAW_GATEWAY_TOKEN=peer-secret-value started"));
    model->addLog(LogLevel::Error, QStringLiteral("Authorization: Bearer abcdefghijklmnop"));
    // Checks that the secret values are absent and leaves open what stands in their place, so the
    // wording of the replacement can change freely.
    for (const QString &line : logLines())
        EXPECT_FALSE(line.contains(QLatin1String("peer-secret-value"))
                     || line.contains(QLatin1String("abcdefghijklmnop")))
            << line.toStdString();
}

} // namespace command_center_log_test
