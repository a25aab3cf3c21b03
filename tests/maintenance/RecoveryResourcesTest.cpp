/*
 * Checks how the script for repairing exec approvals is found and vetted, and in which order the
 * places for such a resource are searched. The packaged case builds a small application bundle in
 * a temporary folder for each table row and expects either the script's path or one refusal text.
 * The development case has no bundle and searches upwards from the program's folder. The last test
 * looks at the candidate list alone, without touching the disk.
 */
#include "goals/GoalControllerResourceLocator.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRecoveryResources.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString bundleName = QStringLiteral("quillmere-mac-installer_quillmere-mac-installer.bundle");
const QString scriptName = QStringLiteral("exec-approvals-migration.mjs");
// The same text is expected for every cause, so a test tells the causes apart only by the files it
// builds.
const QString refusal = QStringLiteral("Quillmere repair resource is missing or unreadable. Update or reinstall Quillmere "
                                       "before retrying Repair Gateway. No recovery backup or OpenClaw update was started.");

void writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // ASSERT leaves only this helper, not the calling test, which goes on and then fails on its
    // own checks.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(contents);
}

// The outcome of a lookup: the path found, or the refusal.
QString lookUp(const platform::AppBundle::Location &bundle)
{
    try {
        return OpenClawRecoveryResources::migrationHelper(bundle);
    } catch (const MaintenanceError &error) {
        return error.message();
    }
}

} // namespace

TEST(RecoveryResources, APackagedScriptMustBeSmallTextInsideTheResourcesFolder)
{
    // Each row builds a fresh application bundle, then looks the script up in it.
    const struct
    {
        const char *name;
        const char *bundleFolder;
        // Receives the bundle folder and a path beside it. Neither exists yet, so each row creates
        // what it needs.
        std::function<void(const QString &app, const QString &outside)> build;
        bool accepted;
        // Null in the refused rows, where it is not read.
        const char *returnedBelowApp; // the path returned, relative to the bundle folder
    } cases[] = {
        {"a script", "Quillmere.app",
         [](const QString &app, const QString &) {
             writeFile(app + QStringLiteral("/Contents/Resources/") + bundleName + QLatin1Char('/') + scriptName,
                       "export {};\n");
         },
         true, "Contents/Resources/quillmere-mac-installer_quillmere-mac-installer.bundle/exec-approvals-migration.mjs"},
        {"the extension in capitals", "Quillmere.APP",
         [](const QString &app, const QString &) {
             // The bundle is recognised whatever the case of its extension. One character of text
             // is enough for a script here.
             writeFile(app + QStringLiteral("/Contents/Resources/") + bundleName + QLatin1Char('/') + scriptName, "x");
         },
         true, "Contents/Resources/quillmere-mac-installer_quillmere-mac-installer.bundle/exec-approvals-migration.mjs"},
        {"the resource bundle linked inside Resources", "Quillmere.app",
         [](const QString &app, const QString &) {
             // A link is accepted as long as its target stays inside Resources. The path returned
             // is the one through the link, not the resolved one under real.
             writeFile(app + QStringLiteral("/Contents/Resources/real/") + scriptName, "x");
             QFile::link(app + QStringLiteral("/Contents/Resources/real"),
                         app + QStringLiteral("/Contents/Resources/") + bundleName);
         },
         true, "Contents/Resources/quillmere-mac-installer_quillmere-mac-installer.bundle/exec-approvals-migration.mjs"},
        {"the resource bundle linked outside Resources", "Quillmere.app",
         [](const QString &app, const QString &outside) {
             // The script is a good one, but the link leads out of Resources, and that alone
             // causes the refusal.
             writeFile(outside + QLatin1Char('/') + scriptName, "x");
             QDir().mkpath(app + QStringLiteral("/Contents/Resources"));
             QFile::link(outside, app + QStringLiteral("/Contents/Resources/") + bundleName);
         },
         false, nullptr},
        {"the script itself a link", "Quillmere.app",
         [](const QString &app, const QString &) {
             // The target lies in the same folder, so this refusal is about the script being a
             // link, not about where it leads.
             const QString folder = app + QStringLiteral("/Contents/Resources/") + bundleName;
             writeFile(folder + QStringLiteral("/real.mjs"), "x");
             QFile::link(folder + QStringLiteral("/real.mjs"), folder + QLatin1Char('/') + scriptName);
         },
         false, nullptr},
        {"0 bytes", "Quillmere.app",
         [](const QString &app, const QString &) {
             writeFile(app + QStringLiteral("/Contents/Resources/") + bundleName + QLatin1Char('/') + scriptName, "");
         },
         false, nullptr},
        {"1 MiB", "Quillmere.app",
         [](const QString &app, const QString &) {
             // The upper limit is inclusive: 1 << 20, or 1048576 bytes, pass, and the next row
             // with one byte more is refused.
             writeFile(app + QStringLiteral("/Contents/Resources/") + bundleName + QLatin1Char('/') + scriptName,
                       QByteArray(1 << 20, 'x'));
         },
         true, "Contents/Resources/quillmere-mac-installer_quillmere-mac-installer.bundle/exec-approvals-migration.mjs"},
        {"1 MiB and a byte", "Quillmere.app",
         [](const QString &app, const QString &) {
             writeFile(app + QStringLiteral("/Contents/Resources/") + bundleName + QLatin1Char('/') + scriptName,
                       QByteArray((1 << 20) + 1, 'x'));
         },
         false, nullptr},
        {"only blanks and line ends", "Quillmere.app",
         [](const QString &app, const QString &) {
             // Not empty by size, but nothing is left once blanks and line ends are removed.
             writeFile(app + QStringLiteral("/Contents/Resources/") + bundleName + QLatin1Char('/') + scriptName,
                       " \n\t\r\n ");
         },
         false, nullptr},
        {"not UTF-8", "Quillmere.app",
         [](const QString &app, const QString &) {
             writeFile(app + QStringLiteral("/Contents/Resources/") + bundleName + QLatin1Char('/') + scriptName,
                       "\xff\xfe\x80");
         },
         false, nullptr},
        {"a folder in the script's place", "Quillmere.app",
         [](const QString &app, const QString &) {
             // The name exists, so checking for existence alone would accept it.
             QDir().mkpath(app + QStringLiteral("/Contents/Resources/") + bundleName + QLatin1Char('/') + scriptName);
         },
         false, nullptr},
        {"no script", "Quillmere.app",
         [](const QString &app, const QString &) { QDir().mkpath(app + QStringLiteral("/Contents/Resources")); }, false,
         nullptr},
    };
    for (const auto &c : cases) {
        // A new folder for each row, deleted at the end of the pass, so no row sees files of
        // another.
        QTemporaryDir root;
        const QString app = root.path() + QLatin1Char('/') + QLatin1String(c.bundleFolder);
        c.build(app, root.path() + QStringLiteral("/elsewhere"));
        // In order: the bundle folder, its resources folder and the executable.
        const QString found = lookUp({app, app + QStringLiteral("/Contents/Resources"),
                                      app + QStringLiteral("/Contents/MacOS/Quillmere")});
        if (c.accepted)
            EXPECT_EQ(found, app + QLatin1Char('/') + QLatin1String(c.returnedBelowApp)) << c.name;
        else
            EXPECT_EQ(found, refusal) << c.name;
    }
}

TEST(RecoveryResources, ADevelopmentRunTakesTheFirstCandidateThatExistsAndKeepsIt)
{
    QTemporaryDir root;
    const QString bin = root.path() + QStringLiteral("/build/bin");
    // The folder has no application extension and no resources folder is given, which makes this a
    // development run.
    const platform::AppBundle::Location development{bin, std::nullopt, bin + QStringLiteral("/Quillmere")};

    // Found two levels up, as in a source checkout.
    writeFile(root.path() + QLatin1Char('/') + bundleName + QLatin1Char('/') + scriptName, "export {};\n");
    EXPECT_EQ(lookUp(development), root.path() + QLatin1Char('/') + bundleName + QLatin1Char('/') + scriptName);

    // A folder at an earlier candidate is final: the valid script further up is not tried.
    QDir().mkpath(bin + QLatin1Char('/') + scriptName);
    EXPECT_EQ(lookUp(development), refusal);
}

TEST(ResourceLocator, CandidatesWalkUpFromEachRootWithoutDuplicates)
{
    const QString s = QStringLiteral("goal-controller.mjs");
    // The three places looked at in one folder ("" is the file-system root).
    const auto in = [&s](const QString &folder) {
        // The order within a folder matters: the resource bundle, then the bundle below Resources,
        // then the bare file.
        return QStringList{folder + QLatin1Char('/') + bundleName + QLatin1Char('/') + s,
                           folder + QStringLiteral("/Resources/") + bundleName + QLatin1Char('/') + s,
                           folder + QLatin1Char('/') + s};
    };
    // The file-system root ends the walk early.
    EXPECT_EQ(GoalControllerResourceLocator::candidateURLs(QStringLiteral("/x"), std::nullopt, std::nullopt, s),
              in(QStringLiteral("/x")) + in(QString()));

    // Resources inside the bundle: what both roots give appears once, at its first place.
    const QStringList candidates = GoalControllerResourceLocator::candidateURLs(
        QStringLiteral("/r/App.app"), QStringLiteral("/r/App.app/Contents/Resources/."),
        QStringLiteral("/r/App.app/Contents/MacOS/App"), s);
    const QString contents = QStringLiteral("/r/App.app/Contents");
    // Contents adds two places, not three: its Resources place is the first one already listed for
    // the Resources folder.
    const QStringList contentsOnly{contents + QLatin1Char('/') + bundleName + QLatin1Char('/') + s,
                                   contents + QLatin1Char('/') + s};
    // The executable's walk starts in its folder, MacOS, and everything above that is already
    // listed. This gives 3 + 3 + 3 + 3 + 2 + 3 = 17 candidates.
    EXPECT_EQ(candidates, in(QStringLiteral("/r/App.app")) + in(QStringLiteral("/r")) + in(QString())
                              + in(contents + QStringLiteral("/Resources")) + contentsOnly
                              + in(contents + QStringLiteral("/MacOS")));
    EXPECT_EQ(QSet<QString>(candidates.cbegin(), candidates.cend()).size(), candidates.size());
}
