#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

// One input of the credential panel.
struct ChannelCredentialField
{
    QString id; // key of the value in the entered values
    QString label;
    QString placeholder;
    QString cliOption; // the `channels add` option that receives it
    bool secure = false;
    bool required = false;
    QString help;
    // The variable the tool reads this value from with `channels add --use-env` (and the gateway
    // from the profile's `.env` afterwards); empty when it has none.
    QString environmentVariable;

    // How a value reaches `channels add`. A secret never goes into an argument list, where any
    // user of the machine can read it while the command runs: it goes into a private file the
    // tool takes (`--token-file`, `--secret-file`), or into the profile's `.env` under the tool's
    // own variable; a secret the tool takes neither way cannot be handed over.
    enum class Route { Argument, File, Environment, Unavailable };
    Route route() const;
};

// What the credential panel asks of one channel kind (every kind but Telegram).
struct ChannelCredentialProfile
{
    QString channelID;
    QString title;
    QString subtitle;
    QString primaryButton;
    QList<ChannelCredentialField> fields;
    bool needsLoginAfterAdd = false;
    // False for a kind this system cannot run (iMessage away from macOS): the subtitle says so, and
    // nothing is saved.
    bool available = true;

    static ChannelCredentialProfile forChannel(const QString &id, const std::optional<QString> &label);
    // The label when it is not blank (untrimmed), else the fallback name of the id.
    static QString displayName(const QString &id, const std::optional<QString> &label);
};

// The texts of the channel actions that depend on what OpenClaw printed.
namespace ChannelMessages {

// A failed `channels add` in the user's words.
QString channelCredentialErrorMessage(const QString &channel, const QString &output);
// A failed `pairing approve` in the user's words.
QString telegramPairingErrorMessage(const QString &code, const QString &output);
// The output with every entered value longer than five characters replaced by "<hidden>".
QString masked(const QString &output, const QMap<QString, QString> &values);
// The texts that are not blank, trimmed, one per line.
QString joinedLines(const QStringList &texts);
// Whether a probe's output says it reached no live channel though it exited 0.
bool probeReachedNothing(const QString &output);

} // namespace ChannelMessages
