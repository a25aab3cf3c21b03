// Credential profiles, the messages made of OpenClaw's output, masking, and the known Telegram
// destinations with their chat ids, labels and times.
#include "channels/ChannelCredentialProfile.h"
#include "channels/TelegramDestinations.h"
#include "platform/HostSystem.h"

#include "support/JsonText.h"
#include "support/TemporaryHome.h"

#include <QtCore/QJsonArray>

namespace {

// Lets a table row tell a missing label (nullptr, giving nullopt) from a blank one, which is
// passed on as text.
std::optional<QString> label(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// Builds a profile per row and compares its title, button and options. A channel id without a
// profile of its own gets the generic pair, a required --token and an optional --url.
TEST(ChannelCredentialProfiles, EveryKindAsksForItsFields)
{
    // The last rows hold the naming rules. A blank label counts as none, so qqbot falls back to
    // "QQ Bot", while "QQ" replaces that name. A label with text is used untrimmed, hence the
    // double blanks around Tlon. Ids are matched by exact case: "Discord" misses the discord
    // profile and gets the generic options. Without a label an unknown id is turned into words,
    // my_chat-bridge becoming "My Chat Bridge".
    const struct
    {
        const char *id;
        const char *label;
        const char *title;
        const char *button;
        const char *options; // the fields' options, in order; a trailing * marks a required one
    } cases[] = {
        {"discord", "Discord", "Discord setup", "Save Discord", "--token*"},
        {"slack", nullptr, "Slack setup", "Save Slack", "--bot-token* --app-token"},
        {"mattermost", nullptr, "Mattermost setup", "Save Mattermost", "--http-url* --bot-token*"},
        {"matrix", nullptr, "Matrix setup", "Save Matrix", "--base-url* --token*"},
        {"signal", nullptr, "Signal setup", "Save Signal", "--signal-number* --http-url*"},
        {"line", nullptr, "LINE setup", "Save LINE", "--token* --secret"},
        {"zalouser", "Zalo User", "Zalo User setup", "Save Zalo User", "--token* --secret"},
        {"googlechat", nullptr, "Google Chat setup", "Save Google Chat", "--token* --url"},
        {"msteams", nullptr, "Microsoft Teams setup", "Save Teams", "--app-token* --secret* --url"},
        {"qqbot", "   ", "QQ Bot setup", "Save QQ Bot", "--app-token* --secret*"},
        {"qqbot", "QQ", "QQ setup", "Save QQ", "--app-token* --secret*"},
        {"nextcloud-talk", nullptr, "Nextcloud Talk setup", "Save Nextcloud Talk", "--base-url* --token*"},
        {"twitch", nullptr, "Twitch setup", "Save Twitch", "--token*"},
        {"nostr", nullptr, "Nostr setup", "Save Nostr", "--private-key* --url"},
        {"irc", nullptr, "IRC setup", "Save IRC", "--url* --password"},
        {"imessage", nullptr, "iMessage setup", "Save iMessage", "--service --db-path"},
        {"whatsapp", nullptr, "WhatsApp setup", "Start WhatsApp login", ""},
        {"telegram", "Telegram", "Telegram setup", "Save Telegram", "--token* --url"},
        {"Discord", nullptr, "Discord setup", "Save Discord", "--token* --url"},
        {"my_chat-bridge", nullptr, "My Chat Bridge setup", "Save My Chat Bridge", "--token* --url"},
        {"tlon", " Tlon ", " Tlon  setup", "Save  Tlon ", "--token* --url"},
    };
    // The macOS profiles; iMessage elsewhere is below.
    platform::setHostSystemOverride(platform::HostSystem::MacOS);
    for (const auto &c : cases) {
        const ChannelCredentialProfile profile = ChannelCredentialProfile::forChannel(QString::fromUtf8(c.id), label(c.label));
        EXPECT_EQ(profile.channelID, QString::fromUtf8(c.id));
        EXPECT_EQ(profile.title, QString::fromUtf8(c.title)) << c.id;
        EXPECT_EQ(profile.primaryButton, QString::fromUtf8(c.button)) << c.id;
        // Writes the fields back in the notation of the table, so one comparison covers option,
        // order and required mark: Slack gives "--bot-token* --app-token".
        QStringList options;
        for (const ChannelCredentialField &field : profile.fields)
            options << field.cliOption + (field.required ? QStringLiteral("*") : QString());
        EXPECT_EQ(options.join(QLatin1Char(' ')), QString::fromUtf8(c.options)) << c.id;
        // WhatsApp has no fields to fill in; its profile leads to a login after the channel is
        // added, and no other row may ask for that.
        EXPECT_EQ(profile.needsLoginAfterAdd, QLatin1String(c.id) == QLatin1String("whatsapp")) << c.id;
        EXPECT_TRUE(profile.available) << c.id;
    }
    // Without macOS Messages there is nothing to connect, and the panel says so.
    platform::setHostSystemOverride(platform::HostSystem::Linux);
    // The host is consulted while the profile is built, so this call has to stand between the two
    // overrides.
    const ChannelCredentialProfile imessage = ChannelCredentialProfile::forChannel(QStringLiteral("imessage"), std::nullopt);
    // Hands the real host back before the checks. The override outlives a single call, so leaving
    // it set would change what later tests see.
    platform::setHostSystemOverride(std::nullopt);
    EXPECT_FALSE(imessage.available);
    // An unavailable profile has no fields, but keeps its title so that the panel can still name
    // the channel.
    EXPECT_TRUE(imessage.fields.isEmpty());
    EXPECT_EQ(imessage.title, QStringLiteral("iMessage setup"));
    EXPECT_EQ(imessage.subtitle, QStringLiteral("iMessage needs macOS Messages, which is not available on this system."));
    EXPECT_TRUE(ChannelCredentialProfile::forChannel(QStringLiteral("discord"), std::nullopt).available);
    const ChannelCredentialProfile bridge = ChannelCredentialProfile::forChannel(QStringLiteral("my_chat-bridge"), std::nullopt);
    // Placeholders are built from the same display name as the title, here the one derived from
    // the id because no label is given.
    EXPECT_EQ(bridge.fields[0].placeholder, QStringLiteral("My Chat Bridge token"));
    EXPECT_EQ(bridge.subtitle, QStringLiteral("Enter the credentials required by this OpenClaw channel."));
    const ChannelCredentialProfile zalo = ChannelCredentialProfile::forChannel(QStringLiteral("zalouser"), QStringLiteral("Zalo User"));
    EXPECT_EQ(zalo.fields[0].placeholder, QStringLiteral("Zalo User access token"));
    EXPECT_EQ(zalo.fields[1].placeholder, QStringLiteral("Zalo User app secret (optional)"));
    EXPECT_TRUE(zalo.fields[0].secure);
    // The first Matrix field is the base URL, which is no secret and stays readable. Fields are
    // marked one by one, not per channel.
    EXPECT_FALSE(ChannelCredentialProfile::forChannel(QStringLiteral("matrix"), std::nullopt).fields[0].secure);
}

// How each value reaches the tool, as OpenClaw 2026.9.6 takes it: a secret by a file option or by
// the tool's own variable, never as an argument.
TEST(ChannelCredentialProfiles, EverySecretHasAWayToTheToolThatKeepsItOutOfArgumentLists)
{
    using Route = ChannelCredentialField::Route;
    // The route belongs to the field, not to the channel: msteams sends its secret by file while
    // its appToken has no route at all. Being a secret is not the only ground for the environment
    // either, as the Mattermost URL goes there too. The variable name is filled in only on the
    // Environment rows and is empty on the others. An unknown channel such as my-bridge passes its
    // token by file.
    const struct
    {
        const char *id;
        const char *field;
        Route route;
        const char *variable;
    } cases[] = {
        {"discord", "botToken", Route::Environment, "DISCORD_BOT_TOKEN"},
        {"slack", "botToken", Route::Environment, "SLACK_BOT_TOKEN"},
        {"slack", "appToken", Route::Environment, "SLACK_APP_TOKEN"},
        {"mattermost", "httpUrl", Route::Environment, "MATTERMOST_URL"},
        {"mattermost", "botToken", Route::Environment, "MATTERMOST_BOT_TOKEN"},
        {"nostr", "secret", Route::Environment, "NOSTR_PRIVATE_KEY"},
        {"nostr", "url", Route::Argument, ""},
        {"line", "token", Route::File, ""},
        {"line", "secret", Route::File, ""},
        {"matrix", "baseUrl", Route::Argument, ""},
        {"msteams", "appToken", Route::Unavailable, ""},
        {"msteams", "secret", Route::File, ""},
        {"feishu", "appToken", Route::Unavailable, ""},
        {"wecom", "appToken", Route::Unavailable, ""},
        {"qqbot", "appToken", Route::Unavailable, ""},
        {"irc", "password", Route::Unavailable, ""},
        {"my-bridge", "token", Route::File, ""},
    };
    for (const auto &c : cases) {
        const ChannelCredentialProfile profile = ChannelCredentialProfile::forChannel(QString::fromUtf8(c.id), std::nullopt);
        // Looks the field up by its id, which is not the command-line option: "appToken" here is
        // "--app-token" in the options table above.
        const auto field = std::find_if(profile.fields.begin(), profile.fields.end(),
                                        [&c](const ChannelCredentialField &f) { return f.id == QLatin1String(c.field); });
        // Has to be an ASSERT: the next lines dereference the iterator, which is undefined at the
        // end of the list.
        ASSERT_NE(field, profile.fields.end()) << c.id << " " << c.field;
        EXPECT_EQ(field->route(), c.route) << c.id << " " << c.field;
        EXPECT_EQ(field->environmentVariable, QString::fromUtf8(c.variable)) << c.id << " " << c.field;
    }
    // Every secure field of every kind: never an argument.
    for (const QString &id : {QStringLiteral("discord"), QStringLiteral("slack"), QStringLiteral("mattermost"),
                              QStringLiteral("matrix"), QStringLiteral("line"), QStringLiteral("zalo"),
                              QStringLiteral("googlechat"), QStringLiteral("msteams"), QStringLiteral("feishu"),
                              QStringLiteral("nextcloud-talk"), QStringLiteral("twitch"), QStringLiteral("nostr"),
                              QStringLiteral("irc"), QStringLiteral("other")}) {
        // Only Argument is ruled out, so a secure field whose route is Unavailable passes, as does
        // a field that is not secure. The loop binds to a member of the temporary profile, which
        // keeps that profile alive until the loop ends.
        for (const ChannelCredentialField &field : ChannelCredentialProfile::forChannel(id, std::nullopt).fields)
            EXPECT_TRUE(!field.secure || field.route() != Route::Argument) << id.toStdString() << " " << field.id.toStdString();
    }
}

TEST(ChannelMessagesRules, FailedAddsAndPairingsInTheUsersWords)
{
    // Known phrases are found in any letter case. A plugin that is not installed gets advice
    // followed by the trimmed output; an option the tool does not know gets advice alone, in
    // either wording. Other text is quoted after "setup failed:", and output of nothing but white
    // space is treated as empty, so no message ends in a bare colon.
    const std::pair<const char *, const char *> adds[] = {
        {"  Error: Plugin NOT installed \n", "Slack needs its OpenClaw plugin installed first. OpenClaw returned:\nError: Plugin NOT installed"},
        {"error: Unknown option '--bot-token'", "Slack setup uses an option unsupported by this OpenClaw version. Update OpenClaw runtime, then retry."},
        {"channel does not recognize option x", "Slack setup uses an option unsupported by this OpenClaw version. Update OpenClaw runtime, then retry."},
        {"Invalid token", "Slack setup failed:\nInvalid token"},
        {" \n", "Slack setup failed. Check the credentials and retry."},
    };
    for (const auto &[output, message] : adds)
        EXPECT_EQ(ChannelMessages::channelCredentialErrorMessage(QStringLiteral("Slack"), QString::fromUtf8(output)),
                  QString::fromUtf8(message));

    // The same scheme for pairing: two recognised causes get instructions of their own, empty
    // output a general hint, and the rest is quoted trimmed, " Boom " becoming "Boom".
    const std::pair<const char *, const char *> pairings[] = {
        {"Error: NO PENDING PAIRING REQUEST for code", "No pending Telegram request found for ABCD1234. Send /start to the bot again, wait for a new code, then paste that exact fresh code in Step 2."},
        {"Could not start the CLI", "OpenClaw could not approve the code yet. Click Restart + check, send /start to the bot again, then approve the new code."},
        {"", "Telegram pairing failed. Send /start to the bot again and retry with a fresh code."},
        {" Boom ", "Telegram pairing failed: Boom"},
    };
    // The code is passed with blanks around it. The first message shows that it is trimmed before
    // being put into the sentence; the other three do not mention it.
    for (const auto &[output, message] : pairings)
        EXPECT_EQ(ChannelMessages::telegramPairingErrorMessage(QStringLiteral(" ABCD1234 "), QString::fromUtf8(output)),
                  QString::fromUtf8(message));
}

TEST(ChannelMessagesRules, MaskingHidesValuesLongerThanFiveCharacters)
{
    // The lengths are 5, 6 and 10 after trimming. " abcdef " must be trimmed before the search, or
    // it would miss the end of a line or a differently spaced text. "abcdef" is also the start of
    // "abcdefghij", so the longer value has to be replaced first: the other way round would leave
    // "<hidden>ghij" and show the tail of a secret.
    const QMap<QString, QString> values{{QStringLiteral("short"), QStringLiteral("abcde")},
                                        {QStringLiteral("six"), QStringLiteral(" abcdef ")},
                                        {QStringLiteral("long"), QStringLiteral("abcdefghij")}};
    // Five characters stay readable and six do not, which fixes the limit from both sides. The
    // message itself also loses its outer white space.
    EXPECT_EQ(ChannelMessages::masked(QStringLiteral("  abcde abcdef abcdefghij \n"), values),
              QStringLiteral("abcde <hidden> <hidden>"));
    // Each phrase is enough by itself, anywhere in the output and in any letter case: "Unknown
    // channel" alone counts, and so does "Config-Only". A line that reports a channel's state does
    // not.
    const std::pair<const char *, bool> probes[] = {
        {"Gateway not reachable: unknown channel: telegram", true}, {"showing Config-Only status", true},
        {"Unknown channel: x", true}, {"telegram default: connected", false}};
    for (const auto &[output, nothing] : probes)
        EXPECT_EQ(ChannelMessages::probeReachedNothing(QString::fromUtf8(output)), nothing) << output;
}

TEST(TelegramDestinationRules, ChatIdsLabelsAndTimes)
{
    // An id may come as a number or as text, and both end as the same plain decimal string. A
    // number must be whole and fit 64 signed bits: 9223372036854775808 is 2^63, one past the
    // largest value, while its negative is exactly the smallest and is kept. Converting a double
    // outside that range to an integer is undefined, so the range has to be checked first. Blank
    // text, null, arrays and infinity give no id.
    const std::pair<QJsonValue, std::optional<QString>> ids[] = {
        {QJsonValue(-1001234567890LL), QStringLiteral("-1001234567890")},
        {QJsonValue(QStringLiteral(" 42 ")), QStringLiteral("42")},
        {QJsonValue(QStringLiteral("  ")), std::nullopt},
        {QJsonValue(42.0), QStringLiteral("42")},
        {QJsonValue(42.5), std::nullopt},
        {QJsonValue(9223372036854775808.0), std::nullopt},
        {QJsonValue(-9223372036854775808.0), QStringLiteral("-9223372036854775808")},
        {QJsonValue(std::numeric_limits<double>::infinity()), std::nullopt},
        {QJsonValue(), std::nullopt},
        {QJsonValue(QJsonArray{1}), std::nullopt},
    };
    for (const auto &[value, id] : ids)
        EXPECT_EQ(TelegramDestinations::telegramIDString(value), id) << value.toString().toStdString();

    // The order of preference is title, first and last name, @username, then a fixed text. Each
    // part is trimmed first and passed over when blank or not a string: a title of " " leads on to
    // " Ann " and "Lee", giving "Ann Lee", and a first_name of 3 leaves "Lee" alone.
    const std::pair<const char *, const char *> labels[] = {
        {R"({"title":"  Family  ","first_name":"Ann"})", "Family"},
        {R"({"title":" ","first_name":" Ann ","last_name":"Lee"})", "Ann Lee"},
        {R"({"last_name":"Lee","first_name":3})", "Lee"},
        {R"({"first_name":" ","last_name":" ","username":"bob"})", "@bob"},
        {R"({"username":""})", "Telegram chat"},
        {R"({})", "Telegram chat"},
    };
    for (const auto &[chat, text] : labels)
        EXPECT_EQ(TelegramDestinations::telegramChatLabel(json(chat)), QString::fromUtf8(text)) << chat;

    // A fixed present, handed in as an argument, keeps the expected texts independent of the
    // clock.
    const qint64 now = 1'700'000'000'000;
    // Missing, zero, negative and NaN times yield no text instead of a date near 1970. The others
    // take the largest unit that fits: 5 * 60,000 ms is "5 min. ago", and exactly 86,400,000 ms is
    // already "1 day ago", not 24 hours. A time ahead of now reads "in ...".
    const std::pair<std::optional<double>, std::optional<QString>> times[] = {
        {std::nullopt, std::nullopt}, {0.0, std::nullopt}, {-5.0, std::nullopt}, {std::nan(""), std::nullopt},
        {now - 5 * 60'000.0, QStringLiteral("5 min. ago")}, {now - 30'000.0, QStringLiteral("30 sec. ago")},
        {now - 3 * 3'600'000.0, QStringLiteral("3 hr. ago")}, {now - 86'400'000.0, QStringLiteral("1 day ago")},
        {now + 2 * 86'400'000.0, QStringLiteral("in 2 days")},
    };
    // The -1 only marks a missing time in the failure message; it takes no part in the comparison.
    for (const auto &[millis, text] : times)
        EXPECT_EQ(TelegramDestinations::relativeMillis(millis, now), text) << millis.value_or(-1);
}

TEST(TelegramDestinationRules, KnownChatsComeFromTheLogAndTheApprovedUsers)
{
    TemporaryHome state;
    // A state directory without either file means no known chats, not an error.
    EXPECT_TRUE(TelegramDestinations::knownTelegramDestinations(state.path()).isEmpty());
    // Five entries, three usable: the text "77" and the numbers 88 and -100. The blank and 1.5 are
    // not valid chat ids and are skipped without spoiling the rest.
    state.write(QStringLiteral("credentials/telegram-default-allowFrom.json"), R"({"allowFrom":["77", 88, "  ", -100, 1.5]})");
    EXPECT_EQ(TelegramDestinations::knownTelegramDestinations(state.path()).size(), 3);

    // The log is read line by line, and a line that does not parse, is empty, is an array or has a
    // chat that is not an object is passed over. The pieces end in \n, \r\n, \r and the UTF-8 form
    // of U+2028, and each must count as a line end, or two records would merge and be lost. Chat
    // -100 occurs as a number and as text and must be taken for the same chat.
    state.write(QStringLiteral("agents/main/sessions/sessions.json.telegram-messages.json"),
                "{\"node\":{\"sourceMessage\":{\"chat\":{\"id\":-100,\"title\":\"Team\",\"type\":\"group\"}}}}\n"
                "not json\n\n[1]\n{\"node\":{\"sourceMessage\":{\"chat\":\"x\"}}}\r\n"
                "{\"node\":{\"sourceMessage\":{\"chat\":{\"id\":\"-100\",\"first_name\":\"Zed\"}}}}\r"
                "{\"node\":{\"sourceMessage\":{\"chat\":{\"id\":5,\"username\":\"alice\",\"type\":\"private\"}}}}\xE2\x80\xA8"
                "{\"node\":{\"sourceMessage\":{\"chat\":{\"id\":6,\"username\":\"\",\"first_name\":\"bo\"}}}}\n"
                "{\"node\":{\"sourceMessage\":{\"chat\":{\"id\":77,\"type\":\"private\"}}}}\n");
    // The first call gathers chats from both files, the second orders them for display. The log
    // yields -100, 5, 6 and 77; of the approved users only 88 is new, which makes five.
    const QList<CronDeliveryDestination> destinations =
        TelegramDestinations::knownCronDeliveryDestinations(TelegramDestinations::knownTelegramDestinations(state.path()));
    QStringList shown;
    for (const CronDeliveryDestination &destination : destinations) {
        EXPECT_EQ(destination.channel, QStringLiteral("telegram"));
        // The id is the channel and the chat id joined by a colon, and it is the key by which
        // repeated entries are recognised below.
        EXPECT_EQ(destination.id, QStringLiteral("telegram:") + destination.destination);
        shown << destination.destination + QLatin1Char('=') + destination.displayLabel();
    }
    // Sorted by label, case-insensitively; the last line about a chat wins; a logged chat keeps
    // its own label over "approved".
    EXPECT_EQ(shown, (QStringList{QStringLiteral("5=@alice \u00B7 @alice \u00B7 private"), QStringLiteral("6=bo \u00B7 @"),
                                  QStringLiteral("88=Telegram 88 \u00B7 approved"), QStringLiteral("77=Telegram chat \u00B7 private"),
                                  QStringLiteral("-100=Zed")}));

    // Two entries share telegram:1, and the later label "c" must replace "b". The details are
    // missing in one case and empty in the other, and an empty one must not leave a dangling
    // separator after the label.
    const QList<CronDeliveryDestination> repeated{
        {QStringLiteral("telegram:1"), QStringLiteral("telegram"), QStringLiteral("1"), QStringLiteral("b"), std::nullopt},
        {QStringLiteral("telegram:2"), QStringLiteral("telegram"), QStringLiteral("2"), QStringLiteral("A"), QString()},
        {QStringLiteral("telegram:1"), QStringLiteral("telegram"), QStringLiteral("1"), QStringLiteral("c"), std::nullopt},
    };
    const QList<CronDeliveryDestination> unique = TelegramDestinations::knownCronDeliveryDestinations(repeated);
    ASSERT_EQ(unique.size(), 2);
    EXPECT_EQ(unique[0].displayLabel(), QStringLiteral("A"));
    // Checks the label field itself; the replaced entry is also sorted by its new label, after
    // "A".
    EXPECT_EQ(unique[1].label, QStringLiteral("c"));
}

} // namespace
