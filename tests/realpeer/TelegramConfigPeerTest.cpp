// The Telegram default-account form we write into `openclaw.json`, judged by the real tool.
#include "realpeer/RealPeerTest.h"

#include "channels/TelegramDefaultAccount.h"
#include "engine/InstallerEngine.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

#include <iostream>

using platform::ChildProcess;

namespace {

class TelegramConfigPeer : public RealPeerTest
{
protected:
    QString configPath() const { return home() + QStringLiteral("/.openclaw/openclaw.json"); }

    // The verdict of `config validate --json`: exit status, the `valid` flag and the whole report.
    struct Verdict
    {
        // Stays -1 only until the tool's own status replaces it.
        int exitStatus = -1;
        std::optional<bool> valid;
        QString report;
    };
    // The report joins both output streams for failure messages, but the JSON is looked for in
    // standard output alone, so error text cannot get in its way.
    Verdict validateTelegramConfig()
    {
        const auto checked = openclaw({QStringLiteral("config"), QStringLiteral("validate"), QStringLiteral("--json")});
        Verdict verdict{checked.exitStatus, std::nullopt,
                        ChildProcess::decode(checked.output) + ChildProcess::decode(checked.errors)};
        const auto report = InstallerEngine::firstJSONObject(ChildProcess::decode(checked.output));
        // A missing or non-boolean "valid" leaves the optional empty, which keeps "no verdict"
        // apart from "invalid".
        if (report && report->value(QLatin1String("valid")).isBool())
            verdict.valid = report->value(QLatin1String("valid")).toBool();
        return verdict;
    }
};

// Compares two verdicts on one token, before and after the rewrite, and does not demand that
// either is favourable: exit 1 with valid false both times would pass.
TEST_F(TelegramConfigPeer, TheDefaultAccountFormGetsTheSameVerdictAsTheTopLevelToken)
{
    QFile file(configPath());
    // QFile does not create missing folders, so this has to come before the open.
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/.openclaw")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"channels": {"telegram": {"botToken": "123456789:AAHfakeTokenForValidationOnly_0123456"}}})");
    // Closing flushes the text to disk before the tool, a separate process, reads it.
    file.close();

    // Has to be taken before the next call, which rewrites the same file.
    const Verdict before = validateTelegramConfig();
    TelegramDefaultAccount::ensureTelegramDefaultAccountToken();
    // Reads the file afresh. A missing key gives an empty object at each step, so a bad file ends
    // in the assertion below.
    const QJsonObject telegram = QJsonDocument::fromJson([&] {
                                     QFile written(configPath());
                                     EXPECT_TRUE(written.open(QIODevice::ReadOnly));
                                     return written.readAll();
                                 }())
                                     .object()
                                     .value(QLatin1String("channels"))
                                     .toObject()
                                     .value(QLatin1String("telegram"))
                                     .toObject();
    // Without this check an untouched file would get the same verdict twice and the test would
    // prove nothing.
    ASSERT_TRUE(telegram.value(QLatin1String("accounts")).toObject().contains(QLatin1String("default")))
        << "the normalisation did not run";
    const Verdict after = validateTelegramConfig();

    // Shown in the test log, for the record of what the real tool says.
    std::cout << "before: exit " << before.exitStatus << ", " << before.report.simplified().toStdString() << '\n'
              << "after: exit " << after.exitStatus << ", " << after.report.simplified().toStdString() << '\n';
    // Two empty optionals compare equal, so the first verdict must exist for the comparison of
    // "valid" to mean anything.
    ASSERT_TRUE(before.valid.has_value()) << before.report.toStdString();
    EXPECT_EQ(after.exitStatus, before.exitStatus);
    EXPECT_EQ(after.valid, before.valid) << after.report.toStdString();
}

} // namespace
