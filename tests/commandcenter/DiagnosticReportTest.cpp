// The diagnostic report, its export to one private file and the clipboard copies, none of which
// carries a secret.
#include "CommandCenterFixture.h"

#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace diagnostic_report_test {

using LogLevel = CommandCenterLogEntry::LogLevel;

// Cuts the plain-text report into lines and headed blocks, so a test can compare one block without
// the rest. The helpers ask the model for a new report at each call, so a line logged between two
// calls shows up in the second.
class DiagnosticReport : public CommandCenterFixture
{
protected:
    // split() keeps empty parts, so the blank line that closes a block stays in the list as an
    // empty string. section() stops on it.
    QStringList reportLines() const { return model->diagnosticReport().split(QLatin1Char('\n')); }
    // The lines under a heading, up to the next empty line.
    QStringList section(const QString &heading) const
    {
        const QStringList lines = reportLines();
        QStringList under;
        // A heading that is not there gives indexOf() -1, so i starts at 0 and the test i > 0 ends
        // the loop at once. The result is then an empty list, not the top of the report.
        for (qsizetype i = lines.indexOf(heading) + 1; i > 0 && i < lines.size() && !lines.at(i).isEmpty(); ++i)
            under.append(lines.at(i));
        return under;
    }
    // Cuts at "] " and keeps everything from the third part on: "- [time] [WARN] 5" gives "5". A
    // message that holds "] " itself comes back whole.
    static QString messageOf(const QString &line) { return line.section(QStringLiteral("] "), 2); }
};

TEST_F(DiagnosticReport, BeforeAnythingRan)
{
    const QString report = model->diagnosticReport();
    // A closing newline would add an empty last element to reportLines(), and the checks on
    // constLast() would see that instead of the last entry.
    EXPECT_FALSE(report.endsWith(QLatin1Char('\n')));
    const QStringList lines = reportLines();
    EXPECT_EQ(lines.at(0), QStringLiteral("Quillmere Control Center Diagnostic Report"));
    // Only the shape of the time is checked, to the second and with the Z of UTC, because its
    // value differs on each run.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Timestamp: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(lines.at(1))
                    .hasMatch())
        << lines.at(1).toStdString();
    EXPECT_EQ(lines.mid(2, 8),
              (QStringList{QString(), QStringLiteral("Summary: Not checked yet"), QStringLiteral("Gateway: Unknown"),
                           QStringLiteral("OpenClaw: Checking..."), QStringLiteral("Node.js: Checking..."),
                           QStringLiteral("Port: 18789"), QString(), QStringLiteral("Health checks:")}));
    EXPECT_EQ(section(QStringLiteral("Health checks:")), QStringList{QStringLiteral("- Health check not run yet")});
    EXPECT_EQ(section(QStringLiteral("Recent warnings/errors:")), QStringList{QStringLiteral("- none")});
    EXPECT_EQ(section(QStringLiteral("Recent logs:")), QStringList{QStringLiteral("- none")});
    // The log block comes last and no blank line follows it, so section() ends there by reaching
    // the end of the list.
    EXPECT_EQ(lines.constLast(), QStringLiteral("- none"));

    // An Info entry counts as a log line but not as a problem, so the placeholder goes from one
    // block and stays in the other.
    model->addLog(LogLevel::Info, QStringLiteral("just information"));
    EXPECT_EQ(section(QStringLiteral("Recent warnings/errors:")), QStringList{QStringLiteral("- none")});
    ASSERT_EQ(section(QStringLiteral("Recent logs:")).size(), 1);
    EXPECT_TRUE(reportLines().constLast().endsWith(QLatin1String("[INFO] just information")));
}

TEST_F(DiagnosticReport, ListsTheLastEightProblemsAndTheLastEightyLines)
{
    for (int i = 1; i <= 500; ++i)
        model->addLog(i <= 12 ? (i % 2 ? LogLevel::Warning : LogLevel::Error) : LogLevel::Info, QString::number(i));
    const QStringList problems = section(QStringLiteral("Recent warnings/errors:"));
    ASSERT_EQ(problems.size(), 8);
    EXPECT_TRUE(problems.constFirst().startsWith(QLatin1String("- [")));
    EXPECT_EQ(messageOf(problems.constFirst()), QStringLiteral("5"));
    EXPECT_EQ(messageOf(problems.constLast()), QStringLiteral("12"));
    // Entry 5 is odd and so a Warning, which the report writes as WARN.
    EXPECT_TRUE(problems.constFirst().contains(QLatin1String("] [WARN] ")));
    const QStringList recent = section(QStringLiteral("Recent logs:"));
    ASSERT_EQ(recent.size(), 80);
    EXPECT_EQ(messageOf(recent.constFirst()), QStringLiteral("421"));
    EXPECT_EQ(messageOf(recent.constLast()), QStringLiteral("500"));
}

TEST_F(DiagnosticReport, HealthRowsWithoutTheirHints)
{
    HealthCheckItem token;
    token.title = QStringLiteral("Gateway token");
    token.state = HealthCheckItem::State::Failed;
    token.detail = QStringLiteral("Gateway token is missing");
    token.repairHint = QStringLiteral("Use Repair OpenClaw Connection.");
    model->setHealthChecks({token});
    EXPECT_EQ(section(QStringLiteral("Health checks:")),
              QStringList{QStringLiteral("- Failed: Gateway token \u2014 Gateway token is missing")});
    // Searches the whole report, so a hint that turned up under another heading would fail too.
    EXPECT_FALSE(model->diagnosticReport().contains(QLatin1String("Use Repair")));
}

TEST_F(DiagnosticReport, CopiesTheNewestProblemOrSaysThereIsNone)
{
    // With no problem logged the clipboard still gets a sentence. The copy then logs an OK line,
    // which is not a problem itself.
    model->copyLastErrorToClipboard();
    ASSERT_EQ(clipboard->copies.size(), 1);
    EXPECT_EQ(clipboard->copies.at(0), QStringLiteral("No error or warning logged yet."));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("OK Last error copied to clipboard")});

    // The newest problem wins by its place in the log, not by how grave it is: the warning beats
    // the older error, and the later Info entry is passed over.
    model->addLog(LogLevel::Error, QStringLiteral("older error"));
    model->addLog(LogLevel::Warning, QStringLiteral("newer warning"));
    model->addLog(LogLevel::Info, QStringLiteral("after it"));
    model->copyLastErrorToClipboard();
    EXPECT_TRUE(clipboard->copies.at(1).endsWith(QLatin1String("] [WARN] newer warning")))
        << clipboard->copies.at(1).toStdString();

    // A copy takes the text first and logs its own line afterwards. So the first copy of the
    // cleared log is empty, and the second holds exactly the line the first one left.
    model->gatewayLogs()->clear();
    model->copyLogsToClipboard();
    EXPECT_EQ(clipboard->copies.at(2), QString());
    model->copyLogsToClipboard();
    EXPECT_TRUE(clipboard->copies.at(3).endsWith(QLatin1String("] [OK] Logs copied to clipboard")));
    EXPECT_FALSE(clipboard->copies.at(3).contains(QLatin1Char('\n')));
}

TEST_F(DiagnosticReport, ExportLeavesOnePrivateFileAndShowsItsFolder)
{
    const QString folder = platform::Paths::applicationSupport() + QStringLiteral("/Diagnostics");
    const QString path = folder + QStringLiteral("/quillmere-control-center-report.txt");
    ASSERT_EQ(CommandCenterViewModel::diagnosticReportPath(), path);
    model->exportDiagnosticReport();
    ASSERT_TRUE(waitForLog(QStringLiteral("OK Diagnostic report exported to ") + path));
    // Only a second export can hold this marker, so finding it in the file shows that the first
    // report was replaced.
    model->addLog(LogLevel::Info, QStringLiteral("second report marker"));
    model->exportDiagnosticReport();
    // Counts two lines, since the line of the first export is already in the log and would satisfy
    // a wait for the same text.
    ASSERT_TRUE(
        waitUntil([this] { return logLines().filter(QStringLiteral("OK Diagnostic report exported")).size() == 2; }));
    settle();

    // Hidden files are listed as well, so a dot-named temporary file left behind by the write
    // would be noticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("quillmere-control-center-report.txt")});
    const auto status = platform::FileSystem::linkStatus(path);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->mode, mode_t(0600));
    EXPECT_EQ(platform::FileSystem::linkStatus(folder)->mode, mode_t(0700));
    EXPECT_TRUE(QString::fromUtf8(platform::FileSystem::readRegularFile(path, 1 << 20).value_or(QByteArray()))
                    .contains(QLatin1String("second report marker")));
    // Each export opens the folder once, and the opener is handed the folder, not the file.
    ASSERT_EQ(opener->calls().size(), 2);
    EXPECT_EQ(opener->calls().at(0).arguments, QStringList{folder});
}

TEST_F(DiagnosticReport, AnExistingFolderKeepsItsModeAndAFailedWriteIsReported)
{
    const QString folder = platform::Paths::applicationSupport() + QStringLiteral("/Diagnostics");
    QDir().mkpath(folder);
    // These flags make 0750, which differs from the 0700 of a folder the export creates itself. An
    // export that reset the mode of an existing folder would show.
    QFile::setPermissions(folder,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    model->exportDiagnosticReport();
    ASSERT_TRUE(waitForLog(QStringLiteral("OK Diagnostic report exported to ")
                           + CommandCenterViewModel::diagnosticReportPath()));
    EXPECT_EQ(platform::FileSystem::linkStatus(folder)->mode, mode_t(0750));

    QDir(folder).removeRecursively();
    // A regular file where the folder belongs makes the write fail for any user, even one whom
    // permissions do not hold back. The relative path must name the same place as folder above.
    home.write(QStringLiteral(".local/share/Quillmere/Diagnostics"), "a file in the way");
    model->exportDiagnosticReport();
    ASSERT_TRUE(
        waitUntil([this] { return !logLines().filter(QStringLiteral("ERROR Could not export report: ")).isEmpty(); }));
}

TEST_F(DiagnosticReport, TheCopyRunsTheHealthCheckFirstWhenNoneRan)
{
    statusAnswers(stopped, 1);
    // An empty usage snapshot keeps the health check from depending on the load of the machine.
    model->setServices({.systemUsage = [] { return SystemUsageSnapshot{}; }});
    model->copyDiagnosticReport();
    ASSERT_TRUE(waitForLog(QStringLiteral("OK Diagnostic report copied to clipboard")));
    ASSERT_EQ(clipboard->copies.size(), 1);
    const QStringList copied = clipboard->copies.at(0).split(QLatin1Char('\n'));
    // With the heading at index rows, the seven checks sit at rows + 1 to rows + 7 and the blank
    // line that ends the block at rows + 8.
    const qsizetype rows = copied.indexOf(QStringLiteral("Health checks:"));
    ASSERT_GT(rows, 0);
    EXPECT_FALSE(copied.at(rows + 7).isEmpty());
    EXPECT_TRUE(copied.at(rows + 8).isEmpty()) << "seven rows";
    EXPECT_TRUE(copied.at(rows + 1).startsWith(QStringLiteral("- Failed: Gateway \u2014 ")))
        << copied.at(rows + 1).toStdString();
    const QStringList lines = logLines();
    EXPECT_EQ(lines.constFirst(), QStringLiteral("CMD Running Control Center health check..."));
    EXPECT_EQ(lines.constLast(), QStringLiteral("OK Diagnostic report copied to clipboard"));
    EXPECT_EQ(lines.size(), 3);

    // With rows there, the copy uses them as they stand.
    model->copyDiagnosticReport();
    // Checked without a wait: once there are rows, the copy is done before the call returns. The
    // log grows from three lines to four, so no second health check ran.
    EXPECT_EQ(clipboard->copies.size(), 2);
    EXPECT_EQ(logLines().size(), 4);
}

TEST_F(DiagnosticReport, NoSecretReachesTheReportItsCopiesOrItsFile)
{
    // The secret goes in by two ways, as an assignment inside a version text and as a bearer
    // header inside a log message, so both the fields and the log lines have to be redacted.
    const QString secret = QStringLiteral("sk-diagnosticSecret0123456789");
    CommandCenterSystemInfo info;
    info.openclawVersion = QStringLiteral("OpenClaw 2026.9.6 OPENAI_API_KEY=") + secret;
    model->setSystemInfo(info);
    model->addLog(LogLevel::Error, QStringLiteral("failed with Authorization: Bearer ") + secret);
    model->copyLastErrorToClipboard();
    model->copyLogsToClipboard();
    model->setServices({.systemUsage = [] { return SystemUsageSnapshot{}; }});
    // One default row is enough to keep copyDiagnosticReport() from running a health check first.
    // The report is then the third copy by the time the copies are counted.
    model->setHealthChecks({HealthCheckItem{}});
    model->copyDiagnosticReport();
    model->exportDiagnosticReport();
    ASSERT_TRUE(waitForLog(QStringLiteral("OK Diagnostic report exported to ")
                           + CommandCenterViewModel::diagnosticReportPath()));
    ASSERT_EQ(clipboard->copies.size(), 3);
    for (const QString &copy : clipboard->copies)
        EXPECT_FALSE(copy.contains(secret)) << copy.toStdString();
    const QByteArray file
        = platform::FileSystem::readRegularFile(CommandCenterViewModel::diagnosticReportPath(), 1 << 20)
              .value_or(QByteArray());
    // A file that could not be read gives empty bytes, which would pass the search for the secret
    // without proving anything.
    EXPECT_FALSE(file.isEmpty());
    EXPECT_FALSE(file.contains(secret.toUtf8()));
    EXPECT_TRUE(file.contains("<redacted>"));
}

} // namespace diagnostic_report_test
