#include "chat/views/ChatComposerRules.h"

#include <QtCore/QFileInfo>

bool ChatComposerRules::submitsOnKey(int key, int modifiers)
{
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && (modifiers & Qt::ControlModifier);
}

QString ChatComposerRules::promptSizeText(const QString &text, const QLocale &locale)
{
    // Only a prompt near the limit pays for the count in bytes.
    if (text.size() * 3 < largePromptBytes)
        return {};
    const qsizetype bytes = text.toUtf8().size();
    if (bytes < largePromptBytes)
        return {};
    return QStringLiteral("Large prompt · ") + locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString ChatComposerRules::imageFileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

QUrl ChatComposerRules::imageUrl(const QString &path)
{
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QString ChatComposerRules::localPath(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QStringList ChatComposerRules::imageNameFilters()
{
    return {QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.tif *.tiff *.bmp *.heic *.heif *.webp)")};
}
