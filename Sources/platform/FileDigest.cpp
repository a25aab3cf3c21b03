/*
 * Feeds a file block by block into one running SHA-256 and returns the digest as hex text.
 */
#include "platform/FileDigest.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

namespace platform {

std::optional<QString> FileDigest::sha256Hex(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    constexpr qint64 blockSize = 1 << 20;
    for (;;) {
        const QByteArray block = file.read(blockSize);
        // An empty block means either the end of the file or a failed read; only the error state
        // tells them apart. Without this check a half-read file would yield a digest.
        if (block.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                if (error)
                    *error = file.errorString();
                return std::nullopt;
            }
            break;
        }
        hash.addData(block);
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace platform
