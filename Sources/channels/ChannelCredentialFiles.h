#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The credential files of a channel add. OpenClaw keeps the path it is given (`--token-file` becomes
// the channel's `tokenFile`), so the files live in the state folder's private `secrets` folder, and
// only those the configuration does not name are removed afterwards.
class ChannelCredentialFiles
{
public:
    // In `<state>/secrets`, made 0700 (also when it exists).
    explicit ChannelCredentialFiles(QString secretsFolder) : m_folder(std::move(secretsFolder)) {}

    // "quillmere-<id>-<kind>-<UUID>", mode 0600 before a byte, the value without a line break.
    // None, with the reason in `error`, when the folder or the file cannot be made.
    std::optional<QString> write(const QString &channelID, const QString &kind, const QString &value, QString *error);

    // Removes every written file that the channel's entry in the configuration does not name.
    void removeUnnamed(const QString &channelID, const QString &configPath) const;

    const QStringList &written() const { return m_written; }

private:
    QString m_folder;
    QStringList m_written;
};
