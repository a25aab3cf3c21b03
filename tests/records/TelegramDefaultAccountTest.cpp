/*
 * Runs the step that copies a Telegram credential from the top of the channel's section into its
 * "default" account, against a real openclaw.json in a temporary home. Each test writes a
 * configuration, calls normalise() and reads the file back: as raw bytes where nothing may change,
 * as parsed JSON where an account is filled in. The step must also give the same file when run
 * twice, since a second run meets its own output.
 */
#include "channels/TelegramDefaultAccount.h"

#include "platform/FileSystem.h"
#include "support/JsonText.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

QByteArray readTelegramConfig(const QString &path)
{
    QFile file(path);
    // EXPECT, because ASSERT cannot be used in a function that returns a value; a file that cannot
    // be opened fails the test and reads as empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

class TelegramDefaultAccountTest : public testing::Test
{
protected:
    QString configPath() const { return home.filePath(QStringLiteral(".openclaw/openclaw.json")); }
    // With the default, empty environment no profile is named, so the file at configPath() is the
    // one worked on.
    void normalise(const platform::Environment &environment = {})
    {
        TelegramDefaultAccount::ensureTelegramDefaultAccountToken(std::nullopt, home.path(), environment);
    }
    QJsonObject telegram() const
    {
        // A missing or mistyped step on the way gives an empty object, so a damaged file shows up
        // as a failed comparison.
        return QJsonDocument::fromJson(readTelegramConfig(configPath()))
            .object()
            .value(QLatin1String("channels"))
            .toObject()
            .value(QLatin1String("telegram"))
            .toObject();
    }

    TemporaryHome home;
};

TEST_F(TelegramDefaultAccountTest, ConfigurationsWithNothingToDoAreLeftByteForByte)
{
    // The reasons to do nothing, in turn: no telegram section, a section that is not an object,
    // credentials that are blank, and a default account that already has a credential. In that
    // last one the account's "/t" stands although the top level names another token.
    const char *const cases[] = {
        R"({"channels": {"discord": {"token": "x"}}})",
        R"({"channels": {"telegram": "not an object"}})",
        R"({"channels": {"telegram": {"botToken": "   ", "tokenFile": ""}}})",
        R"({"channels": {"telegram": {"botToken": "123:abc", "accounts": {"default": {"tokenFile": "/t"}}}}})",
        // Not strict JSON: comments and trailing commas belong to the user and stay.
        "{\n  // my bot\n  \"channels\": {\"telegram\": {\"botToken\": \"123:abc\",}}\n}",
    };
    for (const char *config : cases) {
        SCOPED_TRACE(config);
        home.write(QStringLiteral(".openclaw/openclaw.json"), config);
        normalise();
        EXPECT_EQ(readTelegramConfig(configPath()), QByteArray(config));
    }
}

TEST_F(TelegramDefaultAccountTest, TheTopLevelCredentialMovesIntoTheDefaultAccount)
{
    struct Case
    {
        const char *name;
        const char *telegram;
        const char *expected;
    };
    // The top-level values stay as written, and only the account's copy is trimmed: " 123:abc\n"
    // becomes "123:abc". Missing fields are filled in, the name from the channel or else
    // "Telegram". Fields already there mostly stay: in the third case the channel remains off,
    // "work" remains the default and the empty name is kept, while the blank token is replaced and
    // the account is switched on.
    const Case cases[] = {
        {"a bot token with blanks around it",
         R"({"botToken": " 123:abc\n"})",
         R"({"botToken": " 123:abc\n", "defaultAccount": "default", "enabled": true,
             "accounts": {"default": {"botToken": "123:abc", "enabled": true, "name": "Telegram"}}})"},
        {"a token file wins over a token",
         R"({"botToken": "123:abc", "tokenFile": " /secrets/t ", "name": "Team bot"})",
         R"({"botToken": "123:abc", "tokenFile": " /secrets/t ", "name": "Team bot", "defaultAccount": "default",
             "enabled": true, "accounts": {"default": {"tokenFile": "/secrets/t", "enabled": true, "name": "Team bot"}}})"},
        {"a blank default credential, switched off accounts and channel, another account",
         R"({"botToken": "123:abc", "enabled": false, "defaultAccount": "work",
             "accounts": {"default": {"botToken": "  ", "enabled": false, "name": ""}, "work": {"botToken": "456:def"}}})",
         R"({"botToken": "123:abc", "enabled": false, "defaultAccount": "work",
             "accounts": {"default": {"botToken": "123:abc", "enabled": true, "name": ""},
                          "work": {"botToken": "456:def"}}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The gateway and slack entries are there to show that rewriting the file keeps settings
        // outside the telegram section.
        const QByteArray config = QByteArray(R"({"gateway": {"mode": "local"}, "channels": {"slack": {"x": 1}, "telegram": )")
            + c.telegram + "}}";
        home.write(QStringLiteral(".openclaw/openclaw.json"), config);

        normalise();

        EXPECT_EQ(telegram(), json(c.expected));
        const QJsonObject root = QJsonDocument::fromJson(readTelegramConfig(configPath())).object();
        EXPECT_EQ(root.value(QLatin1String("gateway")), QJsonValue(json(R"({"mode": "local"})")));
        EXPECT_EQ(root.value(QLatin1String("channels")).toObject().value(QLatin1String("slack")),
                  QJsonValue(json(R"({"x": 1})")));
        const auto status = platform::FileSystem::linkStatus(configPath());
        ASSERT_TRUE(status.has_value());
        // The file holds a token, so after the rewrite its owner alone may read it.
        EXPECT_EQ(status->mode, 0600u);

        // A second run finds the credential in place and leaves the file alone.
        const QByteArray once = readTelegramConfig(configPath());
        normalise();
        EXPECT_EQ(readTelegramConfig(configPath()), once);
    }
}

TEST_F(TelegramDefaultAccountTest, WithoutOneProfileNothingIsResolvedOrTouched)
{
    const QByteArray config = R"({"channels": {"telegram": {"botToken": "123:abc"}}})";
    home.write(QStringLiteral(".openclaw/openclaw.json"), config);
    // The blank and the exclamation mark make this no usable profile name, so there is no telling
    // which profile's file is meant.
    const platform::Environment ambiguous{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("bad name!")}};

    normalise(ambiguous);

    EXPECT_EQ(readTelegramConfig(configPath()), config);
    EXPECT_EQ(TelegramDefaultAccount::persistentTelegramTokenFilePath(home.path(), ambiguous), std::nullopt);
    // The path is worked out from the home folder and the profile alone; no such file exists here.
    EXPECT_EQ(TelegramDefaultAccount::persistentTelegramTokenFilePath(home.path(), {}),
              home.filePath(QStringLiteral(".openclaw/secrets/telegram-default-token")));
}

TEST_F(TelegramDefaultAccountTest, AMissingFileIsNotCreated)
{
    normalise();
    EXPECT_FALSE(QFile::exists(configPath()));
}

} // namespace
