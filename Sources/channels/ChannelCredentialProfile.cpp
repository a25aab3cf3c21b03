/*
 * Turns a channel id into the form the credential panel shows, decides how each entered value
 * reaches the tool, and words the result from what the tool printed. forChannel() picks one branch
 * by id and builds its fields with the small helpers; route() later reads a field's variable,
 * secrecy and option, so changing one of these in the table can change the way a value travels.
 * The ChannelMessages functions work on strings alone and keep no state between calls.
 */
#include "channels/ChannelCredentialProfile.h"

#include "channels/ChannelInventory.h"
#include "platform/HostSystem.h"

namespace {

using Field = ChannelCredentialField;

// Differs from plainField() only in the `secure` flag, which route() depends on. The values are
// matched to the struct's members by position, so reordering ChannelCredentialField means changing
// both helpers. The last member, the environment variable, stays empty unless withVariable() fills
// it.
Field secureField(const char *id, const char *label, const QString &placeholder, const char *option, bool required,
                  const char *help = "")
{
    return {QString::fromUtf8(id), QString::fromUtf8(label), placeholder, QString::fromUtf8(option), true, required,
            QString::fromUtf8(help)};
}

Field plainField(const char *id, const char *label, const QString &placeholder, const char *option, bool required,
                 const char *help = "")
{
    return {QString::fromUtf8(id), QString::fromUtf8(label), placeholder, QString::fromUtf8(option), false, required,
            QString::fromUtf8(help)};
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Exact and case-sensitive, like the single comparisons in forChannel().
bool isOneOf(const QString &id, std::initializer_list<const char *> ids)
{
    for (const char *candidate : ids) {
        if (id == QLatin1String(candidate))
            return true;
    }
    return false;
}

// A field whose value the tool also reads from `variable` with `--use-env`.
Field withVariable(Field field, const char *variable)
{
    field.environmentVariable = QString::fromUtf8(variable);
    return field;
}

} // namespace

// The order of the tests is the rule: a variable wins over everything else, even for a field that
// is not secret. Mattermost's server URL therefore goes to the environment, while Matrix's
// homeserver URL, which has no variable, becomes an argument.
ChannelCredentialField::Route ChannelCredentialField::route() const
{
    if (!environmentVariable.isEmpty())
        return Route::Environment;
    if (!secure)
        return Route::Argument;
    // Only these two options have a file form. LINE's `--token` goes into a file; Discord's
    // `--token` never gets this far because it has a variable. A secret under `--app-token` or
    // `--password` without a variable ends as Unavailable, so a new secret field needs either a
    // variable or one of these two options.
    if (cliOption == QLatin1String("--token") || cliOption == QLatin1String("--secret"))
        return Route::File;
    return Route::Unavailable;
}

// Trimming serves only the blank test: a label of spaces falls back to the id's name, while " Zalo
// " is returned with its spaces.
QString ChannelCredentialProfile::displayName(const QString &id, const std::optional<QString> &label)
{
    if (label && !label->trimmed().isEmpty())
        return *label;
    return ChannelInventory::fallbackChannelName(id);
}

// The first matching branch fills the whole form. Ids are compared exactly, so "Slack" would not
// match "slack" and would get the general form at the end, with a required token and an optional
// URL. That last branch also serves kinds this table does not know, so no id leaves the form empty
// by accident.
ChannelCredentialProfile ChannelCredentialProfile::forChannel(const QString &id, const std::optional<QString> &label)
{
    // Used by the branches that serve several ids and by the general one; the others have fixed
    // titles and ignore the label. With the name "Zalo", the title becomes "Zalo setup" and the
    // button "Save Zalo".
    const QString name = displayName(id, label);
    ChannelCredentialProfile profile;
    profile.channelID = id;
    // Covers the texts and the fields only. `available` and `needsLoginAfterAdd` keep their
    // defaults of true and false unless a branch changes them after this call.
    const auto set = [&profile](const QString &title, const char *subtitle, const QString &button,
                                QList<Field> fields) {
        profile.title = title;
        profile.subtitle = text(subtitle);
        profile.primaryButton = button;
        profile.fields = std::move(fields);
    };
    // Changes only the placeholder. Whether a field may stay empty is decided by its `required`
    // flag, so the two have to be kept in step.
    const auto optional = [](const QString &what) { return what + QStringLiteral(" (optional)"); };
    const QString optionalURL = text("https://... (optional)");

    if (id == QLatin1String("discord")) {
        set(text("Discord setup"), "Paste the bot token from the Discord Developer Portal. The bot must be invited to the server with message permissions.",
            text("Save Discord"),
            {withVariable(secureField("botToken", "Bot token", text("Discord bot token"), "--token", true,
                                      "Developer Portal > Bot > Token"),
                          "DISCORD_BOT_TOKEN")});
    } else if (id == QLatin1String("slack")) {
        set(text("Slack setup"), "Use the Slack bot token. Add an app-level token only if your Slack app uses Socket Mode.", text("Save Slack"),
            {withVariable(secureField("botToken", "Bot token", text("xoxb-..."), "--bot-token", true,
                                      "OAuth & Permissions > Bot User OAuth Token"),
                          "SLACK_BOT_TOKEN"),
             withVariable(secureField("appToken", "App token", text("xapp-... (optional)"), "--app-token", false,
                                      "Basic Information > App-Level Tokens"),
                          "SLACK_APP_TOKEN")});
    } else if (id == QLatin1String("mattermost")) {
        set(text("Mattermost setup"), "Use a Mattermost bot token and the base URL of your Mattermost server.", text("Save Mattermost"),
            {withVariable(plainField("httpUrl", "Server URL", text("https://chat.example.com"), "--http-url", true,
                                     "Mattermost base URL"),
                          "MATTERMOST_URL"),
             withVariable(secureField("botToken", "Bot token", text("Mattermost bot token"), "--bot-token", true,
                                      "System Console > Integrations > Bot Accounts"),
                          "MATTERMOST_BOT_TOKEN")});
    } else if (id == QLatin1String("matrix")) {
        set(text("Matrix setup"), "Use the homeserver URL and an access token for the Matrix account.", text("Save Matrix"),
            {plainField("baseUrl", "Homeserver URL", text("https://matrix.example.org"), "--base-url", true),
             secureField("token", "Access token", text("Matrix access token"), "--token", true)});
    } else if (id == QLatin1String("signal")) {
        set(text("Signal setup"), "Connect Quillmere to a Signal bridge or HTTP daemon.", text("Save Signal"),
            {plainField("signalNumber", "Signal number", text("+15551234567"), "--signal-number", true),
             plainField("httpUrl", "Bridge URL", text("http://127.0.0.1:8080"), "--http-url", true)});
    } else if (id == QLatin1String("line")) {
        set(text("LINE setup"), "Paste the LINE channel access token and optional channel secret.", text("Save LINE"),
            {secureField("token", "Channel access token", text("LINE channel access token"), "--token", true),
             secureField("secret", "Channel secret", text("LINE channel secret (optional)"), "--secret", false)});
    } else if (isOneOf(id, {"zalo", "zalouser"})) {
        set(name + text(" setup"), "Paste the Zalo token and optional app secret.", text("Save ") + name,
            {secureField("token", "Access token", name + text(" access token"), "--token", true),
             secureField("secret", "App secret", optional(name + text(" app secret")), "--secret", false)});
    } else if (id == QLatin1String("googlechat")) {
        set(text("Google Chat setup"), "Paste the Google Chat credential payload or token and optional callback URL.", text("Save Google Chat"),
            {secureField("token", "Credential token/payload", text("Google Chat token or credential payload"), "--token", true),
             plainField("url", "Callback URL", optionalURL, "--url", false)});
    } else if (id == QLatin1String("msteams")) {
        set(text("Microsoft Teams setup"), "Use your Teams bot/app credentials.", text("Save Teams"),
            {secureField("appToken", "App token", text("Teams app token"), "--app-token", true),
             secureField("secret", "Client secret", text("Teams client secret"), "--secret", true),
             plainField("url", "Callback URL", optionalURL, "--url", false)});
    } else if (isOneOf(id, {"feishu", "wecom", "qqbot"})) {
        set(name + text(" setup"), "Use the app token and app secret from the platform developer console.", text("Save ") + name,
            {secureField("appToken", "App token", name + text(" app token"), "--app-token", true),
             secureField("secret", "App secret", name + text(" app secret"), "--secret", true)});
    } else if (id == QLatin1String("nextcloud-talk")) {
        set(text("Nextcloud Talk setup"), "Use your Nextcloud server URL and app token.", text("Save Nextcloud Talk"),
            {plainField("baseUrl", "Server URL", text("https://cloud.example.com"), "--base-url", true),
             secureField("token", "App token", text("Nextcloud app token"), "--token", true)});
    } else if (id == QLatin1String("twitch")) {
        set(text("Twitch setup"), "Use a Twitch chat OAuth token. Set account name to the bot username.", text("Save Twitch"),
            {secureField("token", "OAuth token", text("oauth:..."), "--token", true)});
    } else if (id == QLatin1String("nostr")) {
        set(text("Nostr setup"), "Use a Nostr private key and optional relay URL.", text("Save Nostr"),
            {withVariable(secureField("secret", "Private key", text("nsec1..."), "--private-key", true), "NOSTR_PRIVATE_KEY"),
             plainField("url", "Relay URL", text("wss://relay.example.com"), "--url", false)});
    } else if (id == QLatin1String("irc")) {
        set(text("IRC setup"), "Enter the IRC server URL. Use display name for the bot nick.", text("Save IRC"),
            {plainField("url", "Server URL", text("irc://irc.libera.chat:6697/#channel"), "--url", true),
             secureField("password", "Password", text("server password (optional)"), "--password", false)});
    } else if (id == QLatin1String("imessage") && !platform::hostIsMacOS()) {
        // The bridge reads the Messages database of macOS; elsewhere there is nothing to connect.
        set(text("iMessage setup"), "iMessage needs macOS Messages, which is not available on this system.",
            text("Save iMessage"), {});
        // This branch has to stand before the plain "imessage" test, which would otherwise match
        // on every system and offer fields for a service that cannot run here.
        profile.available = false;
    } else if (id == QLatin1String("imessage")) {
        set(text("iMessage setup"), "Use macOS Messages. The default service is auto; add a DB path only for custom setups.", text("Save iMessage"),
            {plainField("service", "Service", text("auto, imessage, or sms"), "--service", false),
             plainField("dbPath", "Messages DB path", text("~/Library/Messages/chat.db (optional)"), "--db-path", false)});
    } else if (id == QLatin1String("whatsapp")) {
        set(text("WhatsApp setup"), "No token needed. Quillmere prepares the channel, then opens the WhatsApp QR login flow.",
            text("Start WhatsApp login"), {});
        // The empty field list alone does not tell this case from an unavailable channel; this
        // flag marks that the add is only the first half and a login has to follow.
        profile.needsLoginAfterAdd = true;
    } else {
        set(name + text(" setup"), "Enter the credentials required by this OpenClaw channel.", text("Save ") + name,
            {secureField("token", "Token", name + text(" token"), "--token", true),
             plainField("url", "URL", optionalURL, "--url", false)});
    }
    return profile;
}

namespace ChannelMessages {

// The tests run from the most specific cause to the most general, and the first match wins: output
// that mentions both a plugin install and an unknown option gets the plugin text. The words are
// looked for in a lower-case copy, while the message quotes the original spelling. Nothing is
// hidden here, so output that may repeat entered values has to pass through masked() first.
QString channelCredentialErrorMessage(const QString &channel, const QString &output)
{
    const QString trimmed = output.trimmed();
    const QString lower = trimmed.toLower();
    if (lower.contains(QLatin1String("install")) && lower.contains(QLatin1String("plugin")))
        return channel + QStringLiteral(" needs its OpenClaw plugin installed first. OpenClaw returned:\n") + trimmed;
    // The output is left out of this message, since the advice is the same whichever option was
    // refused.
    if (lower.contains(QLatin1String("unknown option")) || lower.contains(QLatin1String("does not recognize option")))
        return channel + QStringLiteral(" setup uses an option unsupported by this OpenClaw version. Update OpenClaw runtime, then retry.");
    if (!trimmed.isEmpty())
        return channel + QStringLiteral(" setup failed:\n") + trimmed;
    return channel + QStringLiteral(" setup failed. Check the credentials and retry.");
}

// Known causes come first because they need different advice: a missing request calls for a new
// code, a tool that did not start calls for a restart before that. Other output is quoted as it
// is, and empty output gets a general text so that the message never ends in a bare colon.
QString telegramPairingErrorMessage(const QString &code, const QString &output)
{
    const QString trimmed = output.trimmed();
    const QString lower = trimmed.toLower();
    if (lower.contains(QLatin1String("no pending pairing request")))
        return QStringLiteral("No pending Telegram request found for ") + code.trimmed()
               + QStringLiteral(". Send /start to the bot again, wait for a new code, then paste that exact fresh code in Step 2.");
    if (lower.contains(QLatin1String("could not start the cli")))
        return QStringLiteral("OpenClaw could not approve the code yet. Click Restart + check, send /start to the bot again, then approve the new code.");
    if (trimmed.isEmpty())
        return QStringLiteral("Telegram pairing failed. Send /start to the bot again and retry with a fresh code.");
    return QStringLiteral("Telegram pairing failed: ") + trimmed;
}

// Matching is case-sensitive and uses the trimmed values, so a token pasted with a trailing space
// is still found. The map's keys play no part, and values that are not secret, such as a URL, are
// replaced too.
QString masked(const QString &output, const QMap<QString, QString> &values)
{
    QString result = output.trimmed();
    // Longer values first, so that one holding another is hidden whole.
    QStringList secrets;
    for (const QString &value : values) {
        const QString trimmed = value.trimmed();
        // "abcde" stays visible and "abcdef" is hidden. Replacing very short values would also cut
        // up ordinary words of the output.
        if (trimmed.size() > 5)
            secrets << trimmed;
    }
    // With the values "token-1" and "token-1-long", the other order would turn the second into
    // "<hidden>-long" and show its ending.
    std::sort(secrets.begin(), secrets.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &secret : std::as_const(secrets))
        result.replace(secret, QStringLiteral("<hidden>"));
    return result;
}

// {" a ", "", "b"} gives "a" and "b" on two lines. Line breaks inside a text are kept, so one text
// can still fill several lines.
QString joinedLines(const QStringList &texts)
{
    QStringList lines;
    for (const QString &text : texts) {
        if (!text.trimmed().isEmpty())
            lines << text.trimmed();
    }
    return lines.join(QLatin1Char('\n'));
}

// One of the phrases anywhere in the output, in any letter case, is enough. Empty output gives
// false, so a false result means only that none of the phrases was printed, not that the channel
// is live.
bool probeReachedNothing(const QString &output)
{
    const QString lower = output.toLower();
    return lower.contains(QLatin1String("not reachable")) || lower.contains(QLatin1String("config-only"))
           || lower.contains(QLatin1String("unknown channel"));
}

} // namespace ChannelMessages
