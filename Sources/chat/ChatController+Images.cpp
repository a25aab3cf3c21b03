/*
 * Attaches an image to the chat or the developer composer and clears it again, and turns a
 * clipboard image into a PNG file first. The clipboard is read and the composers are set on the
 * controller's side, while the encoding and the writing run on a pool thread. A composer holds
 * only a path, so a pasted image is attached once its file is written, and a failure leaves the
 * composer as it was.
 */
#include "chat/ChatController.h"

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/WorkerCall.h"

#include <QtCore/QBuffer>
#include <QtGui/QImageWriter>

// A pasted image holds what the user's screen showed: it is written 0600 into a folder only the
// user can enter, off the main thread.

void ChatController::attachChatImage(const QString &path)
{
    // An empty path keeps the image already attached; clearing goes through removeChatImage.
    if (!path.isEmpty())
        setChatImagePath(path);
}

void ChatController::removeChatImage(bool developer)
{
    if (developer)
        setDeveloperImagePath(QString());
    else
        setChatImagePath(QString());
}

QString ChatController::pastedImageFolder()
{
    return platform::Paths::home() + QStringLiteral("/.quillmere-installer/chat-images");
}

// Returns the path of the written file, or nothing with the reason in `error`, which must not be
// null.
std::optional<QString> ChatController::saveClipboardImage(const QImage &image, QString *error)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (image.isNull() || !writer.write(image) || png.isEmpty()) {
        *error = QStringLiteral("Clipboard image could not be converted to PNG");
        return std::nullopt;
    }
    const QString folder = pastedImageFolder();
    if (!platform::FileSystem::makePrivateDirectory(folder, error))
        return std::nullopt;
    // The time has whole seconds only, so eight characters of a new UUID keep two pastes within
    // one second apart.
    const QString name = QStringLiteral("pasted-image-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))
                       + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8)
                       + QStringLiteral(".png");
    const QString path = folder + QLatin1Char('/') + name;
    if (!platform::FileSystem::writeFileAtomically(path, png, 0600, error))
        return std::nullopt;
    return path;
}

void ChatController::pasteChatImageFromClipboard(ChatImageTarget target)
{
    const std::optional<QImage> image = m_core.clipboardImage();
    if (!image) {
        setChatStatus(QStringLiteral("No image in clipboard"));
        return;
    }
    struct Saved
    {
        std::optional<QString> path;
        QString error;
    };
    // Both composers share this counter, and only the latest paste may report: if paste 2 starts
    // while 1 is being saved, the answer to 1 finds the counter at 2 and is dropped.
    const int request = ++m_chatImagePasteRequest;
    const QFuture<Saved> saving = WorkerCall::start(*QThreadPool::globalInstance(), [image = *image] {
        Saved saved;
        saved.path = saveClipboardImage(image, &saved.error);
        return saved;
    });
    WorkerCall::whenAnswered(this, saving, [this, request, target](const Saved &saved) {
        if (request != m_chatImagePasteRequest)
            return;
        if (!saved.path) {
            setChatStatus(QStringLiteral("Could not paste image: ") + saved.error);
            return;
        }
        if (target == ChatImageTarget::DeveloperComposer)
            setDeveloperImagePath(*saved.path);
        else
            setChatImagePath(*saved.path);
        setChatStatus(QStringLiteral("Image pasted"));
    });
}
