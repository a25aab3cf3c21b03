/*
 * Checks the support report as a user would receive it: the service writes it to disk and the test
 * reads the file back line by line. The tests share a temporary home and a cleaned environment,
 * and go through one helper that builds the service on that home and fixes the clock, version and
 * build. A test that needs a configuration has to write it into the home before calling the
 * helper, because the report is created inside that call. The assertions then cover the layout,
 * the file's location and mode, and the masking of secrets.
 */
#include "engine/SecretRedactor.h"
#include "recovery/RecoveryService.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gmock/gmock.h>

#include <sys/stat.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class SupportReportTest : public ::testing::Test
{
protected:
    // The helper hands the current environment to the service, so this variable is cleared before
    // the test body runs.
    SupportReportTest() { environment.unset(QStringLiteral("OPENCLAW_HOME")); }

    // The report's lines and its path, written at a fixed time.
    QStringList report(const SupportReportSnapshot &snapshot, const QStringList &logs, QString *path = nullptr)
    {
        RecoveryService service(home.path());
        const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
        const QString written = service.createSupportReport(snapshot, QStringLiteral("1.4"), QStringLiteral("88"), logs,
                                                            platform::currentEnvironment(), now);
        // The path is handed out before the file is opened, so a caller has it even if reading
        // fails.
        if (path)
            *path = written;
        QFile file(written);
        // A helper that returns a value can't use ASSERT_TRUE, which needs a void function. If the
        // open fails, the failure is recorded and the caller gets one empty line.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Empty parts are kept, so an index into the list is a line's position in the file.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    }

    CleanOpenClawEnvironment environment;
    TemporaryHome home;
};

TEST_F(SupportReportTest, WritesTheFourteenLinesPrivatelyIntoDownloads)
{
    SupportReportSnapshot snapshot{QStringLiteral("2026.9.6"), SupportReportSnapshot::Health::Attention,
                                   QStringLiteral("Route: local gateway"), QStringLiteral("checked 2 min ago"),
                                   {{QStringLiteral("Gateway"), QStringLiteral("not running")},
                                    {QStringLiteral("Model"), QStringLiteral("missing")}}};
    QString path;
    const QStringList lines = report(snapshot, {QString(), QStringLiteral("first"), QString(), QStringLiteral("second")}, &path);

    // The log block takes three lines here, which makes sixteen in the file; with a one-line block
    // it is fourteen. No configuration was written to the home, hence the last line.
    const QString expected = QStringLiteral(
        "Quillmere support report\nGenerated: 2026-03-04T05:06:07Z\nApp: 1.4 (build 88)\nOpenClaw: 2026.9.6\n"
        "Runtime: Needs attention\nRoute: local gateway\nSnapshot: checked 2 min ago\n"
        "Issues: Gateway: not running | Model: missing\n\nRecent Quillmere logs\nfirst\n\nsecond\n\n"
        "Redacted OpenClaw config\nConfig unavailable or OpenClaw profile selection required");
    EXPECT_EQ(lines.join(QLatin1Char('\n')), expected);
    // The name carries local time while the Generated line is in UTC, so the expected name is
    // converted too and the test holds in any time zone.
    EXPECT_EQ(QFileInfo(path).fileName(),
              QStringLiteral("Quillmere-Support-") + QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC).toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".txt"));
    EXPECT_EQ(QFileInfo(path).path(), home.filePath(QStringLiteral("Downloads")));
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(SupportReportTest, EmptyLogsAndNoIssues)
{
    const QStringList lines = report({}, {QString(), QString(), QString(), QString()});
    // Fatal on a mismatch, since the indexing below needs these lines to exist.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines.at(7), QStringLiteral("Issues: none"));
    // Four empty log entries shrink to one blank line at index 10; index 11 is the separator
    // before the next heading.
    EXPECT_EQ(lines.mid(9, 4), (QStringList{QStringLiteral("Recent Quillmere logs"), QString(), QString(),
                                            QStringLiteral("Redacted OpenClaw config")}));
}

TEST_F(SupportReportTest, MasksSecretsInLogsIssuesAndTheConfiguration)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"),
               R"({"gateway": {"auth": {"token": "gateway-secret-123"}}, "agents": {"list": []}})");
    SupportReportSnapshot snapshot;
    snapshot.issues = {{QStringLiteral("Provider"), QStringLiteral("rejected OPENROUTER_API_KEY=sk-or-v1-0123456789abcdef0123")}};
    const QString text = report(snapshot, {QStringLiteral("sent Bearer abc.def.ghi to the gateway")}).join(QLatin1Char('\n'));

    for (const char *secret : {"gateway-secret-123", "sk-or-v1-0123456789abcdef0123", "abc.def.ghi"})
        EXPECT_THAT(text.toStdString(), Not(HasSubstr(secret)));
    EXPECT_THAT(text.toStdString(), HasSubstr("<redacted>"));
    // Shows that the configuration itself was included. Without this, leaving it out would also
    // satisfy the check for its token.
    EXPECT_THAT(text.toStdString(), HasSubstr("\"agents\""));
}

TEST_F(SupportReportTest, AHandWrittenJSON5ConfigurationIsLeftOutAndSaysSo)
{
    // Comments and unquoted keys, as users and the tool's own documentation write them.
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"(// my setup
{
  gateway: { auth: { mode: "token", token: "9fa92889999cda544d7800af04b52ffb" } },
  channels: {
    discord: { token: "MTA5ODc2NTQzMjEw.GxYz12.discord-bot-secret" },
    mattermost: { botToken: 'mattermost-secret-token', baseUrl: "https://chat.example" },
  },
}
)");
    // The log line carries a token in the same unquoted style, so masking in logs is checked apart
    // from the configuration.
    const QStringList lines = report({}, {QStringLiteral("channels add --bot-token=abc: {botToken: 'tok-in-log'}")});
    const QString text = lines.join(QLatin1Char('\n'));

    for (const char *secret : {"9fa92889999cda544d7800af04b52ffb", "discord-bot-secret", "mattermost-secret-token",
                               "tok-in-log"})
        EXPECT_THAT(text.toStdString(), Not(HasSubstr(secret)));
    // With a one-line log, fourteen lines mean that a single line took the place of the
    // configuration.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines.at(13), SecretRedactor::configLeftOutText());
}

} // namespace
