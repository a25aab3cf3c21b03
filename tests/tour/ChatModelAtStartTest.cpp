// A returning user's start, with no click: a chat model stored and a local model configured in
// OpenClaw. The built program keeps the chat on a model the runtime has, the configured one, and
// never on "lmstudio/" before the name the install's catalog shows, which an earlier build stored.
#include "tour/LaunchedApplication.h"

#include "support/TemporaryHome.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString chatModelKey = QStringLiteral("quillmere.chat.selectedModel.v1");

TEST(ChatModelAtStart, TheConfiguredLocalModelBecomesTheChatModelNeverACatalogName)
{
    const struct
    {
        const char *stored, *responseMode;
    } homes[] = {
        {"openrouter/qwen/qwen3.8-flash", "Cloud"},
        {"lmstudio/Qwen 3.5 9B Q4_K_M", "Local"},
    };
    for (const auto &prepared : homes) {
        SCOPED_TRACE(prepared.stored);
        TemporaryHome home;
        const QString preferencesFile = home.filePath(QStringLiteral(".config/Quillmere/Quillmere.conf"));
        LaunchedApplication::layReturningUser(home.path());
        {
            QSettings settings(preferencesFile, QSettings::IniFormat);
            settings.setValue(chatModelKey, QString::fromUtf8(prepared.stored));
            settings.setValue(QStringLiteral("quillmere.chat.responseMode.v1"), QString::fromUtf8(prepared.responseMode));
            settings.sync();
            ASSERT_EQ(settings.status(), QSettings::NoError);
        }
        home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"agents": {"defaults": {"model": "lmstudio/stub/qm-test"}}})");
        const auto stored = [&preferencesFile] {
            return QSettings(preferencesFile, QSettings::IniFormat).value(chatModelKey).toString();
        };

        LaunchedApplication app;
        ASSERT_TRUE(app.start(LaunchedApplication::environment(
                                  home.path(), {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                                                {QStringLiteral("QUILLMERE_BENCH_MARKS"), QStringLiteral("1")}}),
                              home.filePath(QStringLiteral("start.out"))));
        ASSERT_TRUE(app.waitForLine(QStringLiteral("start-up-finished home"), 180s)) << app.output().toStdString();
        // The configured model is read back after the sequence's last step; the settings file
        // holds the chat model once the program has written it.
        const QDeadlineTimer deadline(60s);
        while (stored() == QString::fromUtf8(prepared.stored) && !deadline.hasExpired())
            QThread::msleep(100);
        app.askToQuit();
        EXPECT_EQ(app.waitForEnd(120s), 0);
        EXPECT_EQ(stored(), QStringLiteral("lmstudio/stub/qm-test")) << app.output().toStdString();
    }
}

} // namespace
