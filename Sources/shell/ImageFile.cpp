/*
 * Loads an image by its suffix first, then by its contents if that fails; an empty path gives a
 * null image.
 */
#include "shell/ImageFile.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>

namespace ImageFile {

QImage read(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!format.isEmpty()) {
        QImageReader named(path, format);
        // Keeps this attempt to the named format.
        named.setAutoDetectImageFormat(false);
        if (QImage image = named.read(); !image.isNull())
            return image;
    }
    return QImageReader(path).read();
}

} // namespace ImageFile
