/*
 * Builds an ordered list of paths where a shipped script may lie and picks the first that is a
 * file. candidateURLs works on path text alone, while locate takes the running program's folders
 * and tests the disk, so the order of the list decides which copy wins.
 */
#include "goals/GoalControllerResourceLocator.h"

#include "platform/AppBundle.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

QString GoalControllerResourceLocator::resourceBundleName()
{
    return QStringLiteral("quillmere-mac-installer_quillmere-mac-installer.bundle");
}

QStringList GoalControllerResourceLocator::candidateURLs(const QString &bundle, const std::optional<QString> &resources,
                                                         const std::optional<QString> &executable,
                                                         const QString &scriptName)
{
    // The root counts as the first of the five, so /a/b/c/d/e/f is climbed as far as /a/b.
    constexpr int searchFoldersPerRoot = 5;
    QStringList roots{bundle};
    if (resources)
        roots.append(*resources);
    if (executable)
        roots.append(QFileInfo(*executable).path());

    const QString bundleName = resourceBundleName();
    QStringList candidates;
    for (const QString &root : roots) {
        QString folder = QDir::cleanPath(root);
        for (int level = 0; level < searchFoldersPerRoot; ++level) {
            for (const QString &candidate :
                 {folder + QLatin1Char('/') + bundleName + QLatin1Char('/') + scriptName,
                  folder + QStringLiteral("/Resources/") + bundleName + QLatin1Char('/') + scriptName,
                  folder + QLatin1Char('/') + scriptName}) {
                // Cleaning gives equal places equal text, which the duplicate test depends on:
                // roots inside one another climb through the same parents. The first mention keeps
                // its place in the order.
                const QString clean = QDir::cleanPath(candidate);
                if (!candidates.contains(clean))
                    candidates.append(clean);
            }
            const QString parent = QFileInfo(folder).path();
            if (parent == folder)
                break; // the file-system root is its own parent
            folder = parent;
        }
    }
    return candidates;
}

std::optional<QString> GoalControllerResourceLocator::locate(const QString &scriptName)
{
    const platform::AppBundle::Location bundle = platform::AppBundle::main();
    for (const QString &candidate : candidateURLs(bundle.bundle, bundle.resources, bundle.executable, scriptName)) {
        const QFileInfo info(candidate); // follows a link to its target
        // A link whose target is gone does not exist here and is passed over.
        if (info.exists() && !info.isDir())
            return candidate;
    }
    return std::nullopt;
}
