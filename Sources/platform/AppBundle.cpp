/*
 * Derives the bundle's paths from the running executable's location by editing path text alone,
 * without checking that the folders exist. The QCoreApplication must have been created first.
 */
#include "platform/AppBundle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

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

AppBundle::Location AppBundle::main()
{
    const QString executable = QCoreApplication::applicationFilePath();
    const QString bundle = QDir::cleanPath(contentsDirectory() + QStringLiteral("/.."));
    // From /opt/Quillmere.app/Contents/MacOS two levels up is /opt/Quillmere.app, so the run
    // counts as packaged; from /work/build/bin it is /work, and resources stay empty.
    if (QFileInfo(bundle).suffix().toLower() == QLatin1String("app"))
        return {bundle, resourcesDirectory(), executable};
    return {QCoreApplication::applicationDirPath(), std::nullopt, executable};
}

} // namespace platform
