#include "install/ZshrcBackup.h"

#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QtCore/QFileInfo>

namespace ZshrcBackup {

Outcome save(const QDateTime &now)
{
    const QString zshrc = platform::Paths::home() + QStringLiteral("/.zshrc");
    if (!QFileInfo::exists(zshrc))
        return {};
    QString error;
    const std::optional<QByteArray> contents = platform::FileSystem::readRegularFile(zshrc, 64 * 1024 * 1024, &error);
    const QString copy = zshrc + QStringLiteral(".quillmere-backup-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (contents && platform::FileSystem::createFile(copy, *contents, 0600, &error))
        return {false, QStringLiteral("Saved a copy of ") + zshrc + QStringLiteral(" as ") + copy};
    return {true, QStringLiteral("[WARN] Could not save a copy of ") + zshrc + QStringLiteral(" (") + error
                      + QStringLiteral("); its lines were left unchanged.")};
}

} // namespace ZshrcBackup
