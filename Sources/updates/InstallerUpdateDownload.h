#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QSslCertificate>

#include <chrono>

// The running application's first half of its own update: the disk image fetched over HTTPS into
// a private folder, its size and digest checked, and the shell script that checks its signatures
// and identity. Every step blocks; callers run it on a worker. Failures throw
// QuillmereSelfUpdater::UpdateError with the message the user sees.
namespace InstallerUpdateDownload {

// The disk image may not be larger than this, nor empty.
constexpr qint64 imageSizeLimit = 1073741824;

struct Options
{
    // Added to the system's trusted certificates (tests trust their own loopback server).
    QList<QSslCertificate> trustedCertificates;
    qint64 sizeLimit = imageSizeLimit;
    // A transfer that receives nothing for this long ends.
    std::chrono::milliseconds stallLimit{std::chrono::seconds(60)};
};

QString downloadFailedMessage();                                          // 1
QString checksumMismatchMessage(const QString &expected, const QString &got); // 2
QString exceedsLimitMessage();                                            // 3
QString emptyOrTooLargeMessage();                                         // 4

// A new folder "quillmere-update-<UUID>" in the user's temporary folder, mode 0700.
QString createPrivateFolder();

// Streams `url` into `folder`/quillmere.dmg, following redirects to HTTPS addresses only, then
// checks its size and its SHA-256 against `expectedDigest`. Returns the image's path.
QString fetchVerifiedImage(const QUrl &url, const QString &folder, const QString &expectedDigest,
                           const Options &options = {});

// The verification script for the image in `folder`; every value single-quoted, tools by their
// absolute paths from the tool table.
QString verificationScript(const QString &folder, const QString &expectedVersion, const QString &expectedBuild);

} // namespace InstallerUpdateDownload
