/*
 * Backs up the user's .zshrc before lines are deleted from it, and puts the backup back if the
 * edited file no longer parses. save() returns the copy's path in its Outcome, and the caller
 * passes that path to keepOnlyIfParses() after the edit. Nothing is remembered between the two
 * calls.
 */
#include "install/ZshrcBackup.h"

#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QtCore/QFileInfo>

namespace ZshrcBackup {

namespace {

constexpr qint64 zshrcLargestFile = 64 * 1024 * 1024;

QString zshrcPath()
{
    return platform::Paths::home() + QStringLiteral("/.zshrc");
}

} // namespace

Outcome save(const QDateTime &now)
{
    const QString zshrc = zshrcPath();
    // A link whose target is missing counts as no file too; the default Outcome then reports no
    // failure and no copy.
    if (!QFileInfo::exists(zshrc))
        return {};
    QString error;
    const std::optional<QByteArray> contents = platform::FileSystem::readRegularFile(zshrc, zshrcLargestFile, &error);
    const QString copy = zshrc + QStringLiteral(".quillmere-backup-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (contents && platform::FileSystem::createFile(copy, *contents, 0600, &error))
        return {false, QStringLiteral("Saved a copy of ") + zshrc + QStringLiteral(" as ") + copy, copy};
    return {true, QStringLiteral("[WARN] Could not save a copy of ") + zshrc + QStringLiteral(" (") + error
                      + QStringLiteral("); its lines were left unchanged.")};
}

Outcome keepOnlyIfParses(const QString &copy, const std::function<bool(const QString &file)> &parses)
{
    const QString zshrc = zshrcPath();
    // Resolved first so that the write below goes to the link's target and does not risk replacing
    // the link itself.
    const std::optional<QString> file = platform::FileSystem::realPath(zshrc);
    // The order matters: parses is called only when there is a copy to go back to and the path
    // resolves.
    if (copy.isEmpty() || !file || parses(*file))
        return {};
    QString error;
    const std::optional<QByteArray> before = platform::FileSystem::readRegularFile(copy, zshrcLargestFile, &error);
    const std::optional<platform::FileSystem::LinkStatus> status = platform::FileSystem::linkStatus(*file);
    const mode_t mode = status ? status->mode : mode_t(0644);
    // The outcome is marked failed even when the restore works, because the edit did not stand.
    if (before && platform::FileSystem::writeFileAtomically(*file, *before, mode, &error))
        return {true, QStringLiteral("[WARN] ") + zshrc
                          + QStringLiteral(" no longer parsed once its OpenClaw and nvm lines were removed, so it was "
                                           "put back from ")
                          + copy + QStringLiteral("; remove those lines by hand."),
                copy};
    return {true, QStringLiteral("[WARN] ") + zshrc + QStringLiteral(" no longer parses and could not be put back (")
                      + error + QStringLiteral("); its earlier contents are in ") + copy + QLatin1Char('.'),
            copy};
}

} // namespace ZshrcBackup
