/*
 * Downloads a disk image, keeps it only when its size and SHA-256 digest fit, and builds the text
 * of a shell script that checks the image's signatures and contents. The folder path ties the
 * steps together: fetchVerifiedImage needs the folder to exist already, and verificationScript
 * derives the same image path from it without being told the file name. The script is only
 * composed here, not run. Errors met inside Qt callbacks are recorded first and thrown once the
 * event loop has ended, because an exception must not pass through Qt's signal delivery.
 */
#include "updates/InstallerUpdateDownload.h"

#include "platform/FileDigest.h"
#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"
#include "updates/QuillmereSelfUpdater.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslConfiguration>

#include <optional>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using QuillmereSelfUpdater::UpdateError;

namespace {

// Shared by the download and the script, so both always mean the same file inside the folder.
const QString imageFileName = QStringLiteral("quillmere.dmg");

// Streams the answer into `target`, stopping as soon as it is known to be too large.
void streamImageInto(const QUrl &url, QFile &target, const InstallerUpdateDownload::Options &options)
{
    // The manager and the event loop below live on this stack frame, so the transfer works on
    // whatever thread calls this and blocks it until the reply has finished.
    QNetworkAccessManager manager;
    // Under this policy Qt holds each redirect until redirectAllowed is emitted, which gives the
    // handler below the chance to look at the next address first.
    manager.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The limit is in milliseconds, so the default of 60 seconds is passed as 60000. It restarts
    // whenever data moves and does not bound the whole download.
    request.setTransferTimeout(int(options.stallLimit.count()));
    if (!options.trustedCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(options.trustedCertificates);
        request.setSslConfiguration(tls);
    }
    QNetworkReply *reply = manager.get(request);
    std::optional<QString> failure;
    // Only the first message is kept: aborting makes the reply report an error of its own, which
    // must not replace the real cause. The abort also finishes the reply, and that ends the event
    // loop.
    const auto fail = [&](const QString &message) {
        if (!failure)
            failure = message;
        reply->abort();
    };
    qint64 received = 0;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl &to) {
        // Never fetch the image, nor follow a hop, over plain HTTP.
        if (to.scheme().toLower() != QLatin1String("https"))
            fail(InstallerUpdateDownload::downloadFailedMessage());
        else
            Q_EMIT reply->redirectAllowed();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        // The status is tested so that the length of a redirect or error answer is not taken for
        // the image's. An answer without a length reads as 0 and passes, which leaves the limit to
        // the running count in drain.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (status >= 200 && status <= 299 && announced > options.sizeLimit)
            fail(InstallerUpdateDownload::exceedsLimitMessage());
    });
    // Counts before it writes, so the chunk that crosses the limit never reaches the file. With a
    // limit of 100 and 90 bytes received, a chunk of 20 makes 110 and fails while the file stays
    // at 90. A short write, such as on a full disk, also ends the transfer.
    const auto drain = [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        // A server that announces nothing could otherwise fill the disk.
        if (received > options.sizeLimit) {
            fail(InstallerUpdateDownload::exceedsLimitMessage());
            return;
        }
        if (target.write(chunk) != chunk.size())
            fail(target.errorString());
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not emit the signal again, and the loop would then
    // wait forever.
    if (!reply->isFinished())
        loop.exec();
    // Picks up bytes that arrived without a readyRead of their own. After a failure the rest is
    // left unread, since the file is going to be discarded.
    if (!failure && reply->bytesAvailable() > 0)
        drain();
    // Everything needed from the reply is copied out before it is deleted. Deleting it here, ahead
    // of the manager, also drops the connections whose handlers refer to local variables.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QUrl finalURL = reply->url();
    const QString transportError = reply->errorString();
    // Counts only when no HTTP status came, as with a failed name lookup or TLS handshake. An
    // answer such as 404 is an error to Qt too, but it gets the general message below.
    const bool transportFailed = reply->error() != QNetworkReply::NoError && !status.isValid();
    delete reply;
    // A recorded failure goes first, because the abort it caused would otherwise show up as a
    // transport error.
    if (failure)
        throw UpdateError(*failure);
    if (transportFailed)
        throw UpdateError(transportError);
    // The final address is tested as well as each hop, which also covers a first address that was
    // not HTTPS and never redirected. A transfer broken off after a 2xx status gets past this
    // point and is left to the caller's size and digest checks.
    if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299 || !finalURL.isValid()
        || finalURL.scheme().toLower() != QLatin1String("https"))
        throw UpdateError(InstallerUpdateDownload::downloadFailedMessage());
    // QFile buffers its writes, so a disk error can surface only now. The caller looks at the file
    // by its path next and has to find all the bytes there.
    if (!target.flush())
        throw UpdateError(target.errorString());
}

} // namespace

namespace InstallerUpdateDownload {

QString downloadFailedMessage()
{
    return QStringLiteral("Download failed");
}

QString checksumMismatchMessage(const QString &expected, const QString &got)
{
    return QStringLiteral("Downloaded DMG checksum mismatch. Expected ") + expected + QStringLiteral(", got ") + got
        + QLatin1Char('.');
}

QString exceedsLimitMessage()
{
    return QStringLiteral("Downloaded DMG exceeds the 1 GiB safety limit.");
}

// Raised for the finished file, whereas exceedsLimitMessage is raised while bytes are still
// arriving.
QString emptyOrTooLargeMessage()
{
    return QStringLiteral("Downloaded DMG is empty or exceeds the 1 GiB safety limit.");
}

QString createPrivateFolder()
{
    // The random UUID gives each attempt a folder of its own.
    const QString folder = QDir::tempPath() + QStringLiteral("/quillmere-update-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // mkdir fails when the name already exists, so a folder or link put there by someone else is
    // never taken over. The mode is set in the same call, leaving no moment at which others could
    // enter.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        throw UpdateError(QString::fromLocal8Bit(std::strerror(errno)));
    return folder;
}

// Either returns the path of an image that passed the size and digest checks, or throws with the
// image removed. The folder itself stays in both cases and is the caller's to delete.
QString fetchVerifiedImage(const QUrl &url, const QString &folder, const QString &expectedDigest, const Options &options)
{
    const QString image = folder + QLatin1Char('/') + imageFileName;
    // NewOnly below refuses an existing file, so a leftover from an earlier attempt in the same
    // folder has to go first.
    QFile::remove(image);
    try {
        {
            // Created 0600 in the private folder before a byte arrives.
            QFile target(image);
            if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                throw UpdateError(target.errorString());
            streamImageInto(url, target, options);
        }
        // The inner block has closed the file by now, so the size read from disk is the final one.
        const QFileInfo info(image);
        if (info.size() <= 0 || info.size() > options.sizeLimit)
            throw UpdateError(emptyOrTooLargeMessage());
        QString readError;
        const std::optional<QString> digest = platform::FileDigest::sha256Hex(image, &readError);
        if (!digest)
            throw UpdateError(readError);
        // The comparison is exact, including letter case, so expectedDigest has to be in the form
        // that sha256Hex returns.
        if (*digest != expectedDigest)
            throw UpdateError(checksumMismatchMessage(expectedDigest, *digest));
    } catch (...) {
        // Nothing of a refused image stays behind.
        QFile::remove(image);
        // The original exception travels on, so the caller sees the first cause and not the
        // clean-up.
        throw;
    }
    return image;
}

// Returns one command per line for a shell that knows pipefail, such as bash. The first failing
// check ends the script with a non-zero status because of `set -e`, so the order of the lines is
// the order of trust: the image's signature and team come before mounting, the app's signature
// before its Info.plist is read.
QString verificationScript(const QString &folder, const QString &expectedVersion, const QString &expectedBuild)
{
    using platform::Tool;
    const auto quote = [](const QString &value) { return platform::shellQuote(value, platform::QuoteStyle::DoubleQuoted); };
    const auto tool = [](Tool which) { return platform::ToolPaths::path(which); };
    const QString hdiutil = tool(Tool::Hdiutil);
    const QString codesign = tool(Tool::Codesign);
    const QString spctl = tool(Tool::Spctl);
    const QString plistBuddy = tool(Tool::PlistBuddy);
    // EXPECTED_BUILD is assigned even when empty, because `set -u` would stop the script at an
    // unset variable. An empty value makes the build comparison further down be skipped.
    const QStringList header{
        QStringLiteral("set -euo pipefail"),
        QStringLiteral("DMG=") + quote(folder + QLatin1Char('/') + imageFileName),
        QStringLiteral("MOUNT_DIR=") + quote(folder + QStringLiteral("/verified-mount")),
        QStringLiteral("EXPECTED_VERSION=") + quote(expectedVersion),
        QStringLiteral("EXPECTED_BUILD=") + quote(expectedBuild),
    };
    const QStringList identity{
        QStringLiteral("EXPECTED_TEAM=") + quote(QuillmereSelfUpdater::teamIdentifier()),
        QStringLiteral("EXPECTED_BUNDLE=") + quote(QuillmereSelfUpdater::bundleIdentifier()),
    };
    // Template for reading a signing team: %1 is the codesign tool, %2 the shell variable naming
    // what to inspect. codesign prints these details to standard error, hence `2>&1`. A line
    // `TeamIdentifier=ABC` yields `ABC`, and pipefail lets a codesign failure through although sed
    // and head succeed.
    const QString team = QStringLiteral("\"$(%1 -dv --verbose=4 \"%2\" 2>&1 | /usr/bin/sed -n 's/^TeamIdentifier=//p' | /usr/bin/head -1)\"");
    // The trap is set before the image is attached, so the volume is detached however the script
    // ends. `|| true` covers an exit before mounting, when there is nothing to detach.
    const QStringList body{
        QStringLiteral("cleanup() { %1 detach \"$MOUNT_DIR\" -quiet >/dev/null 2>&1 || true; }").arg(quote(hdiutil)),
        QStringLiteral("trap cleanup EXIT"),
        QStringLiteral("/bin/rm -rf \"$MOUNT_DIR\""),
        QStringLiteral("/bin/mkdir -p \"$MOUNT_DIR\""),
        QStringLiteral("%1 --verify --verbose=2 \"$DMG\"").arg(quote(codesign)),
        QStringLiteral("DMG_TEAM=") + team.arg(quote(codesign), QStringLiteral("$DMG")),
        QStringLiteral("if [ \"$DMG_TEAM\" != \"$EXPECTED_TEAM\" ]; then echo \"Unexpected DMG signing team: ${DMG_TEAM:-none}\"; exit 1; fi"),
        QStringLiteral("%1 -a -t open --context context:primary-signature -vv \"$DMG\"").arg(quote(spctl)),
        QStringLiteral("%1 attach \"$DMG\" -readonly -nobrowse -quiet -mountpoint \"$MOUNT_DIR\"").arg(quote(hdiutil)),
        QStringLiteral("APP_SOURCE=\"$MOUNT_DIR/Quillmere.app\""),
        QStringLiteral("if [ ! -d \"$APP_SOURCE\" ]; then echo \"Quillmere.app not found in DMG\"; exit 1; fi"),
        QStringLiteral("%1 --verify --deep --strict --verbose=2 \"$APP_SOURCE\"").arg(quote(codesign)),
        QStringLiteral("APP_TEAM=") + team.arg(quote(codesign), QStringLiteral("$APP_SOURCE")),
        QStringLiteral("if [ \"$APP_TEAM\" != \"$EXPECTED_TEAM\" ]; then echo \"Unexpected app signing team: ${APP_TEAM:-none}\"; exit 1; fi"),
        QStringLiteral("BUNDLE=\"$(%1 -c 'Print :CFBundleIdentifier' \"$APP_SOURCE/Contents/Info.plist\")\"").arg(quote(plistBuddy)),
        QStringLiteral("VERSION=\"$(%1 -c 'Print :CFBundleShortVersionString' \"$APP_SOURCE/Contents/Info.plist\")\"").arg(quote(plistBuddy)),
        QStringLiteral("BUILD=\"$(%1 -c 'Print :CFBundleVersion' \"$APP_SOURCE/Contents/Info.plist\")\"").arg(quote(plistBuddy)),
        QStringLiteral("if [ \"$BUNDLE\" != \"$EXPECTED_BUNDLE\" ]; then echo \"Unexpected bundle identifier: $BUNDLE\"; exit 1; fi"),
        QStringLiteral("if [ \"$VERSION\" != \"$EXPECTED_VERSION\" ]; then echo \"Manifest/app version mismatch: $VERSION\"; exit 1; fi"),
        QStringLiteral("if [ -n \"$EXPECTED_BUILD\" ] && [ \"$BUILD\" != \"$EXPECTED_BUILD\" ]; then echo \"Manifest/app build mismatch: $BUILD\"; exit 1; fi"),
        QStringLiteral("%1 -a -t exec -vv \"$APP_SOURCE\"").arg(quote(spctl)),
    };
    return (header + identity + body).join(QLatin1Char('\n'));
}

} // namespace InstallerUpdateDownload
