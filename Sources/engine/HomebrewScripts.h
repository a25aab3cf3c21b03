#pragma once

#include <QtCore/QString>

// The official Homebrew install and uninstall scripts, fetched by the login shell with curl and
// run by bash. Their addresses are settings of this program; the command shape is fixed.
namespace HomebrewScripts {

inline QString installScriptURL()
{
    return QStringLiteral("https://raw.githubusercontent.com/Homebrew/install/HEAD/install.sh");
}

inline QString uninstallScriptURL()
{
    return QStringLiteral("https://raw.githubusercontent.com/Homebrew/install/HEAD/uninstall.sh");
}

// `/bin/bash -c "$(curl -fsSL <url>)"`
inline QString bashCommand(const QString &url)
{
    return QStringLiteral("/bin/bash -c \"$(curl -fsSL ") + url + QStringLiteral(")\"");
}

} // namespace HomebrewScripts
