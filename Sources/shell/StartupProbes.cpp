#include "shell/StartupProbes.h"

#include "engine/InstallerEngine.h"
#include "platform/OwnThreadPool.h"
#include "platform/ShellQuote.h"

#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

QThreadPool &StartupProbes::pool()
{
    static QThreadPool &probes = platform::newOwnThreadPool(std::max(12, QThread::idealThreadCount()));
    return probes;
}

QString StartupProbes::checkoutFolder(const QString &home, const platform::Environment &environment)
{
    const auto folder = environment.constFind(QStringLiteral("QUILLMERE_REPO_DIR"));
    return folder != environment.cend() ? *folder : home + QStringLiteral("/Quillmere");
}

QString StartupProbes::buildLabelCommand(const QString &folder)
{
    const QString checkout = QStringLiteral("git -C ") + platform::shellQuote(folder);
    return checkout + QStringLiteral(" describe --tags --always --dirty 2>/dev/null || ") + checkout
        + QStringLiteral(" rev-parse --short HEAD 2>/dev/null || true");
}

QString StartupProbes::buildLabel(const InstallerEngine &engine, const QString &home,
                                  const platform::Environment &environment)
{
    // Without the checkout folder every command of the line fails: git is not started for that.
    // (An empty folder name means the working folder to git.)
    const QString folder = checkoutFolder(home, environment);
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        return QStringLiteral("build unknown");
    // The exit status says nothing here: the command line ends in `|| true`.
    const QString label = engine.runShell(buildLabelCommand(folder)).output.trimmed();
    return label.isEmpty() ? QStringLiteral("build unknown") : label;
}
