#include "shell/BundleImage.h"

#include "platform/AppBundle.h"
#include "shell/ImageFile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

QString &directoryOverride()
{
    static QString directory;
    return directory;
}

} // namespace

BundleImage::BundleImage(QObject *parent)
    : QObject(parent)
{
}

void BundleImage::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    m_url = locate(directory(), name);
    emit changed();
}

QUrl BundleImage::locate(const QString &directory, const QString &name)
{
    // A bare file name only: a name with a folder in it could reach outside the Resources folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name == QLatin1String("."))
        return {};
    const QString path = QDir(directory).filePath(name);
    if (!QFileInfo(path).isFile())
        return {};
    // Decoded in full: a file that only starts like an image would still show as a broken one.
    if (ImageFile::read(path).isNull())
        return {};
    return QUrl::fromLocalFile(path);
}

QString BundleImage::directory()
{
    const QString &override = directoryOverride();
    return override.isEmpty() ? platform::AppBundle::resourcesDirectory() : override;
}

void BundleImage::setDirectoryForTesting(const QString &directory)
{
    directoryOverride() = directory;
}
