// Paths named by the environment, read the way the OpenClaw tool reads them, so that the file we
// write is the file the tool reads.
#include "engine/OpenClawRuntimeInstallation.h"

#include "engine/OpenClawRuntimeInstallation+Internal.h"

using namespace openclaw_runtime;

namespace {

// "~" alone or in front of "/" stands for `home`; "~user" and everything else stay as written.
QString expandedTilde(const QString &path, const QString &home)
{
    if (path == QLatin1String("~"))
        return home;
    if (path.startsWith(QLatin1String("~/")))
        return childPath(home, path.mid(2));
    return path;
}

} // namespace

QString OpenClawRuntimeInstallation::openClawHome(const QString &home, const platform::Environment &environment)
{
    const QString explicitHome = environment.value(homeVariable).trimmed();
    // The tool takes these two words for an unset variable, as a shell script's mistake leaves them.
    if (explicitHome.isEmpty() || explicitHome == QLatin1String("undefined") || explicitHome == QLatin1String("null"))
        return absolutePath(home);
    return absolutePath(expandedTilde(explicitHome, home));
}

QString OpenClawRuntimeInstallation::userPath(const QString &value, const QString &home,
                                              const platform::Environment &environment)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    return absolutePath(expandedTilde(trimmed, openClawHome(home, environment)));
}
