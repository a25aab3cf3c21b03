#include "platform/AppBundle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

namespace platform {

QString AppBundle::contentsDirectory()
{
    // The executable lives in Contents/MacOS.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
}

QString AppBundle::resourcesDirectory()
{
    return contentsDirectory() + QStringLiteral("/Resources");
}

QString AppBundle::infoPlistPath()
{
    return contentsDirectory() + QStringLiteral("/Info.plist");
}

} // namespace platform
