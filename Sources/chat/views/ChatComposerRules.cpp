/*
 * Answers the composer's questions with stateless functions: whether a key press sends, whether a
 * prompt is large, and how image paths, URLs and file filters convert. The overloads without a
 * locale or format list fill in the system's own and pass on to the full ones.
 */
#include "chat/views/ChatComposerRules.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>

#include <algorithm>
#include <array>

bool ChatComposerRules::submitsOnKey(int key, int modifiers)
{
    // Key_Enter is the keypad's key, Key_Return the main one.
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && (modifiers & Qt::ControlModifier);
}

// A UTF-16 unit takes at most three bytes in UTF-8, so 2,666 units (7,998 bytes at most) are
// dismissed without encoding, while 2,667 are encoded and counted.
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
    // fromLocalFile keeps characters such as # and ? in the path, where parsing the string as a
    // URL would cut it there.
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QString ChatComposerRules::localPath(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QStringList ChatComposerRules::imageNameFilters(const QList<QByteArray> &readable)
{
    // Each type with the suffixes its files carry; the reader knowing one of them is enough.
    const std::array<std::array<const char *, 2>, 7> types{{{"png", nullptr},
                                                            {"jpg", "jpeg"},
                                                            {"gif", nullptr},
                                                            {"tif", "tiff"},
                                                            {"bmp", nullptr},
                                                            {"heic", "heif"},
                                                            {"webp", nullptr}}};
    QStringList patterns;
    for (const auto &suffixes : types) {
        // The null test comes first because types with a single suffix have a null second entry.
        // The match is case-sensitive, so the readable names must be lower case.
        const auto readableSuffix = [&readable](const char *suffix) { return suffix && readable.contains(QByteArray(suffix)); };
        if (std::none_of(suffixes.begin(), suffixes.end(), readableSuffix))
            continue;
        // One readable suffix brings in all of its type: "png" and "jpeg" give "Images (*.png
        // *.jpg *.jpeg)".
        for (const char *suffix : suffixes) {
            if (suffix)
                patterns << QStringLiteral("*.") + QLatin1String(suffix);
        }
    }
    return {QStringLiteral("Images (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')};
}

QStringList ChatComposerRules::imageNameFilters()
{
    return imageNameFilters(QImageReader::supportedImageFormats());
}
