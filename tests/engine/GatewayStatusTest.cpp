// The three readers of `openclaw gateway status --json --require-rpc` output, judged together:
// every screen uses them side by side, so they must agree.
#include "engine/InstallerEngine.h"

#include "support/FakeTool.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

// Loads a recorded status output from the openclaw fixtures as text, so the rows built from it are
// judged on exactly what was captured.
QString fixtureText(const char *name)
{
    QFile file(fixturePath(QStringLiteral("openclaw/") + QString::fromLatin1(name)));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
    // return a string. A recording that cannot be opened marks the running test as failed, and the
    // streamed name tells which one.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// A status document: the service state, then the rest of the members (an "rpc" object and more).
QString status(const char *service, const QString &rest)
{
    // Both markers are filled by one arg call. Chained calls would scan the inserted text again
    // and replace a percent marker inside it. The rest goes in raw after a comma, so it must hold
    // at least one whole JSON member, without a trailing comma.
    return QStringLiteral(R"({"service":{"runtime":{"status":"%1"}},%2})").arg(QString::fromUtf8(service), rest);
}

// Lets rows pass a plain literal. The converted QString selects the overload above, so this does
// not call itself.
QString status(const char *service, const char *rest)
{
    return status(service, QString::fromUtf8(rest));
}

// The one summary that stands for a healthy gateway. The second test compares against it word for
// word, so a change of wording in the engine has to be made here too.
const QString healthySummary = QStringLiteral("Gateway running and RPC healthy");

// One status output and what each of the three readers must make of it.
struct StatusCase
{
    const char *name;
    QString output;
    // Not the opposite of stopped: a running service whose RPC fails is neither healthy nor
    // stopped.
    bool healthy;
    // Follows the service state and not the RPC, so a stopped service whose RPC answers still
    // counts as stopped.
    bool stopped;
    // The whole expected text, with the service state spelled as it came, such as "STOPPED".
    QString summary;
};

// Both tests walk these rows, so a row added here is checked by both. A row marked healthy must
// expect healthySummary, and no other row may, or the second test fails.
QList<StatusCase> statusCases()
{
    const QString longError(1000, QLatin1Char('e'));
    // The three leading blanks show that trimming comes before the cut: the row expects 800
    // letters, where cutting first would leave 797.
    const QString plain2000 = QStringLiteral("  \n") + QString(2000, QLatin1Char('p'));
    // Schema 14 against a supported 12 is a mismatch, and it outweighs the healthy document that
    // follows it. The row with 12 against 12 stays healthy.
    const QString mismatch = QStringLiteral(
        "Error: OpenClaw's database uses newer schema version 14; this OpenClaw build supports 12\n");
    // 599 letters and one emoji of two code points and a modifier: the cut keeps the emoji whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    // The emoji takes four UTF-16 units, so a plain left(600) would end in half a surrogate pair.
    // Counted as one character it is the 600th, and only "tail" is dropped.
    const QString graphemeError = QString(599, QLatin1Char('x')) + emoji + QStringLiteral("tail");

    // The limits are 800 characters for plain text and 600 for an RPC error, whose prefix is not
    // counted. In the masking rows, 789 letters plus the 11 of " <redacted>" fill 800 exactly,
    // while 595 letters leave room for just " <red".
    return {
        {"running with text around the JSON",
         QStringLiteral("[gateway] probing…\n") + status("Running", R"("rpc":{"ok":true})") + QStringLiteral("\ndone\n"),
         true, false, healthySummary},
        {"gateway reports itself unhealthy", status("Running", R"("rpc":{"ok":true},"health":{"healthy":false})"),
         false, false, QStringLiteral("Gateway Running; RPC answered but health check failed")},
        {"health verdict as text does not count", status("running", R"("rpc":{"ok":true},"health":{"healthy":"false"})"),
         true, false, healthySummary},
        {"health verdict true", status("running", R"("rpc":{"ok":true},"health":{"healthy":true})"), true, false,
         healthySummary},
        {"RPC answers a stopped service", status("stopped", R"("rpc":{"ok":true})"), false, true,
         QStringLiteral("Gateway stopped; RPC answered")},
        {"stopped in capitals", status("STOPPED", R"("rpc":{"ok":false})"), false, true,
         QStringLiteral("Gateway STOPPED; RPC health check failed")},
        {"RPC failure text cut to 600", status("running", QStringLiteral(R"("rpc":{"ok":false,"error":"%1"})").arg(longError)),
         false, false, QStringLiteral("Gateway running; RPC failed: ") + longError.left(600)},
        {"cut keeps a whole emoji", status("running", QStringLiteral(R"("rpc":{"error":"%1"})").arg(graphemeError)),
         false, false, QStringLiteral("Gateway running; RPC failed: ") + QString(599, QLatin1Char('x')) + emoji},
        {"empty RPC error", status("running", R"("rpc":{"ok":false,"error":""})"), false, false,
         QStringLiteral("Gateway running; RPC health check failed")},
        {"RPC ok given as text", status("running", R"("rpc":{"ok":"true"})"), false, false,
         QStringLiteral("Gateway running; RPC health check failed")},
        {"no service and no RPC", QStringLiteral(R"({"gateway":{"port":18789}})"), false, false,
         QStringLiteral("Gateway unknown; RPC health check failed")},
        {"status that is not text", QStringLiteral(R"({"service":{"runtime":{"status":1}},"rpc":{"ok":true}})"), false,
         false, QStringLiteral("Gateway unknown; RPC answered")},
        {"plain text without JSON", plain2000, false, false, QString(800, QLatin1Char('p'))},
        {"array instead of an object", QStringLiteral(" [1, 2] "), false, false, QStringLiteral("[\n    1,\n    2\n]")},
        // Masked before the cut: a secret cut in half no longer has the shape that masks it.
        {"key at the cut of plain text", QString(789, QLatin1Char('p')) + QStringLiteral(" sk-or-v1-0123456789abcdef0123456789"),
         false, false, QString(789, QLatin1Char('p')) + QStringLiteral(" <redacted>")},
        {"token at the cut of an RPC error",
         status("running", QStringLiteral(R"("rpc":{"error":"%1 123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw"})")
                               .arg(QString(595, QLatin1Char('e')))),
         false, false, QStringLiteral("Gateway running; RPC failed: ") + QString(595, QLatin1Char('e')) + QStringLiteral(" <red")},
        {"empty output", QStringLiteral(" \n\t"), false, false, QStringLiteral("Gateway status unavailable")},
        {"newer database schema beside a healthy document",
         mismatch + status("running", R"("rpc":{"ok":true})"), false, false,
         QStringLiteral("OpenClaw's database uses newer schema version 14; this build supports 12. Update the "
                        "Gateway runtime; do not delete or downgrade the database.")},
        {"schema report that is no mismatch",
         QStringLiteral("database uses newer schema version 12; build supports 12\n") + status("running", R"("rpc":{"ok":true})"),
         true, false, healthySummary},
        // Recorded from the real OpenClaw on Linux, where no service manager is available: the
        // service status reads "unknown" whether or not a gateway answers.
        // Without a service manager, "stopped" means Quillmere supervises no gateway: none runs here.
        {"real: no gateway listening", fixtureText("gateway-status-no-gateway.txt"), false, true,
         QStringLiteral("Gateway unknown; RPC failed: Gateway not reachable at ws://127.0.0.1:28789 (ECONNREFUSED).\n"
                        "Start it with `openclaw gateway run` or check `openclaw gateway status`.\n"
                        "Gateway target: ws://127.0.0.1:28789\nSource: service target\n"
                        "Config: /home/quill/.openclaw/openclaw.json\nBind: loopback")},
        {"real: no credentials configured", fixtureText("gateway-status-no-credentials.txt"), false, true,
         QStringLiteral("Gateway unknown; RPC failed: gateway status requires credentials before opening a websocket\n"
                        "Fix: configure gateway.auth token/password, pair this device, or pass --token/--password.\n"
                        "Config: /home/quill/.openclaw/openclaw.json")},
        {"real: RPC answers a gateway run by hand", fixtureText("gateway-status-rpc-answered-no-service-manager.txt"),
         false, true, QStringLiteral("Gateway unknown; RPC answered")},
    };
}

TEST(GatewayStatus, ReadersJudgeTheStatusOutput)
{
    // Declared before the engine, so it exists when the engine is built and outlives it. The
    // recorded rows read "unknown" yet expect stopped, which holds only while no supervised
    // gateway is found.
    TemporaryHome home; // where no supervised gateway runs
    InstallerEngine engine;
    for (const StatusCase &row : statusCases()) {
        // EXPECT lets the loop go on after a mismatch, so one run reports every failing row by
        // name.
        EXPECT_EQ(InstallerEngine::gatewayIsHealthy(row.output), row.healthy) << row.name;
        EXPECT_EQ(InstallerEngine::gatewayIsStopped(row.output), row.stopped) << row.name;
        EXPECT_EQ(engine.gatewayStatusSummary(row.output), row.summary) << row.name;
    }
}

TEST(GatewayStatus, SummaryCallsTheGatewayHealthyExactlyWhenTheHealthCheckDoes)
{
    TemporaryHome home;
    InstallerEngine engine;
    for (const StatusCase &row : statusCases()) {
        // Compares two verdicts of the engine and leaves the row's expected columns out, so it
        // fails in both directions: a healthy summary for an unhealthy gateway, or a healthy
        // gateway summed up in other words.
        EXPECT_EQ(engine.gatewayStatusSummary(row.output) == healthySummary, InstallerEngine::gatewayIsHealthy(row.output))
            << row.name;
    }
}

} // namespace
