// The program's switches, run against the built executable: which switch decides, the exact JSON
// lines and exit codes of the update-output and recovery-resource checks, and the files the
// update-output check refuses. No display is involved: the checks run before any window exists.
#include "shell/DiagnosticModes.h"
#include "support/FakeTool.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace diagnostic_modes_test {

// What one finished run leaves behind. The members are filled by position in runProgram, so their
// order matters.
struct ProgramRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end, waiting up to 30 seconds, and keeps standard output and standard
// error apart, because the tests below check which of the two a message goes to.
ProgramRun runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without a display the window could never open; a check that tried would fail here.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Names a platform Qt does not have, so creating the GUI application fails with a message
    // about the platform plugin. One test below relies on that message.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none-such"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

ProgramRun runQuillmere(const QStringList &arguments)
{
    return runProgram(QStringLiteral(QUILLMERE_EXECUTABLE), arguments);
}

// The file is closed when the function returns, so its contents are on disk before a program is
// started on it. Missing folders are not created; a name with a subfolder needs that folder made
// first.
QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &contents)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    return path;
}

QByteArray fixtureBytes(const QString &name)
{
    QFile file(fixturePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Compared byte for byte, with the members in alphabetical order as QJsonObject writes them. The
// newline stands in an ordinary literal because a raw string would keep the backslash and the n as
// two characters.
const QByteArray usage = R"({"error":"Usage: --check-update-output <diagnostic-file>","gatewayVerified":false,"ok":false})"
                         "\n";
// Also the answer for a file that is refused for its size or its kind, so the line does not tell a
// refused file from one without a result.
const QByteArray noResult = R"({"error":"No recognized update result in this diagnostic file.","gatewayVerified":false,"ok":false})"
                            "\n";

TEST(DiagnosticModes, UpdateOutputCheckAnswersEachArgumentListWithItsLineAndCode)
{
    QTemporaryDir folder;
    const QByteArray upgrade = fixtureBytes(QStringLiteral("update-result/package-upgrade.json"));
    const QString valid = writeFile(folder, QStringLiteral("valid.txt"), upgrade);
    // Removes the member by its exact spelling. If the fixture's spacing changed, nothing would be
    // removed and the case would see a valid result.
    QByteArray withoutMode = upgrade;
    withoutMode.replace("\"mode\": \"npm\",", "");
    const QString noMode = writeFile(folder, QStringLiteral("no-mode.txt"), withoutMode);
    const QString consent = writeFile(folder, QStringLiteral("consent.txt"), fixtureBytes(QStringLiteral("update-result/plugin-consent.json")));
    // Padding after the result keeps it readable; only the size limit is at stake.
    QByteArray atLimit = upgrade + QByteArray(16 * 1024 * 1024 - upgrade.size(), ' ');
    // The padding brings this file to 16 * 1024 * 1024 = 16777216 bytes. The next one has a single
    // blank more, 16777217, and is refused although its result is the same.
    const QString limit = writeFile(folder, QStringLiteral("limit.txt"), atLimit);
    const QString overLimit = writeFile(folder, QStringLiteral("over.txt"), atLimit + ' ');
    // The link leads to the valid file, so its contents would pass; it can be refused only for
    // being a link.
    const QString link = folder.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(valid, link));
    // The result at the front is intact, but the bytes ff and fe never occur in UTF-8, so the file
    // as a whole cannot be read as text.
    const QString invalidUtf8 = writeFile(folder, QStringLiteral("latin1.txt"), upgrade + "\xff\xfe caf\xe9");
    const QString noJson = writeFile(folder, QStringLiteral("plain.txt"), "npm ERR! nothing here\n");

    const QByteArray validLine = R"({"gatewayVerified":false,"mode":"npm","needsPluginApproval":false,"ok":true,)"
                                 R"("pluginRepairPending":false,"requiresAdvisoryVerification":false,"updateStatus":"ok"})"
                                 "\n";
    const QString sw = QStringLiteral("--check-update-output");
    struct Case
    {
        const char *name;
        QStringList arguments;
        QByteArray out;
        int exitCode;
    };
    // A wrong argument list gives the usage line, while a right one with an unusable file gives
    // the line about no result. Both end with code 1, so the output is what tells them apart.
    const QList<Case> cases = {
        {"valid result", {sw, valid}, validLine, 0},
        // The recogniser takes no object without "mode" for an update result.
        {"no mode member", {sw, noMode}, noResult, 1},
        {"exactly 16 MiB is read", {sw, limit}, validLine, 0},
        {"one byte more is refused", {sw, overLimit}, noResult, 1},
        {"a link is refused", {sw, link}, noResult, 1},
        {"a folder is refused", {sw, folder.path()}, noResult, 1},
        {"no update result", {sw, noJson}, noResult, 1},
        {"switch in the wrong place", {valid, sw}, usage, 1},
        {"one argument too many", {sw, valid, valid}, usage, 1},
        {"no file", {sw}, usage, 1},
        {"a value joined by = is no switch, the other one decides", {QStringLiteral("--check-update-output=x"), sw, valid}, usage, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = runQuillmere(c.arguments);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Failures of this check belong on standard output as JSON; standard error stays empty in
        // each case.
        EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
    }

    // A result that waits for plugin approval is still a recognised one, so the code is 0 and the
    // need shows only in this member.
    const ProgramRun consentRun = runQuillmere({sw, consent});
    EXPECT_EQ(consentRun.exitCode, 0);
    EXPECT_TRUE(consentRun.out.contains(R"("needsPluginApproval":true)")) << consentRun.out.constData();

    const ProgramRun invalid = runQuillmere({sw, invalidUtf8});
    EXPECT_EQ(invalid.exitCode, 1);
    // Names the file without its folder, so the line does not depend on where the temporary folder
    // lies.
    EXPECT_EQ(invalid.out, R"({"error":"The file “latin1.txt” couldn’t be opened because the text encoding of its contents can’t be determined.","gatewayVerified":false,"ok":false})"
                           "\n");

    const ProgramRun missing = runQuillmere({sw, folder.filePath(QStringLiteral("missing.txt"))});
    EXPECT_EQ(missing.exitCode, 1);
    // A file that cannot be opened keeps the system's reason in the message, unlike a refused one,
    // which gets the general line.
    EXPECT_EQ(missing.out, R"({"error":"The file “missing.txt” couldn’t be opened: No such file or directory","gatewayVerified":false,"ok":false})"
                           "\n");
}

TEST(DiagnosticModes, TheFirstSwitchInTheFixedOrderDecides)
{
    QTemporaryDir folder;
    const QString valid = writeFile(folder, QStringLiteral("valid.txt"), fixtureBytes(QStringLiteral("update-result/package-upgrade.json")));
    // The self-update hand-over is scanned first; its own argument shape is wrong here.
    const ProgramRun both = runQuillmere({QStringLiteral("--check-update-output"), valid, QStringLiteral("--apply-self-update")});
    // Code 2 without any output shows that the hand-over decided, although its switch comes last.
    // The update check would have printed its usage line and ended with 1.
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_TRUE(both.out.isEmpty());
    EXPECT_TRUE(both.err.isEmpty());

    // A program whose own path is a switch's name still opens the window, which cannot happen
    // without a display: the run ends in Qt's failure to find a platform, not in a check's line.
    const QString renamed = folder.filePath(QStringLiteral("--check-update-output"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLMERE_EXECUTABLE), renamed));
    QFile::setPermissions(renamed, QFile::permissions(renamed) | QFile::ExeOwner);
    const ProgramRun byPath = runProgram(renamed, {});
    EXPECT_TRUE(byPath.out.isEmpty());
    EXPECT_NE(byPath.exitCode, 0);
    // The message proves that the run got as far as starting the window, so the program's own path
    // was not taken for a switch.
    EXPECT_TRUE(byPath.err.contains("platform plugin")) << byPath.err.constData();
}

TEST(DiagnosticModes, TheSignatureCheckTakesExactlyOneBundleAndThisSystemCannotVerifyIt)
{
    QTemporaryDir folder;
    // Hides the JSON usage line of the same name declared above: this check answers in plain text,
    // on standard error.
    const QByteArray usage = "Usage: --check-self-update-signature <Quillmere.app>\n";
    const QString sw = QStringLiteral("--check-self-update-signature");
    // No bundle is created at this path. The expected answer is about the system, not about a
    // missing file.
    const QString bundle = folder.filePath(QStringLiteral("Quillmere.app"));
    struct Row
    {
        QStringList arguments;
        QByteArray err;
    };
    const Row rows[] = {
        {{sw}, usage},
        {{bundle, sw}, usage},
        {{sw, bundle, bundle}, usage},
        // Linux has no code signatures: the check never passes, and says why.
        {{sw, bundle}, "Code signature and Gatekeeper verification are not available on this system.\n"},
    };
    // The code is 1 and standard output is empty in all four rows, so only the text on standard
    // error separates a wrong argument list from a check that cannot be made.
    for (const Row &row : rows) {
        const ProgramRun run = runQuillmere(row.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(run.err, row.err) << row.arguments.join(u' ').toStdString();
    }
}

TEST(DiagnosticModes, TheHandOverModeRefusesOtherShapesAndUntrustedFoldersWithoutWriting)
{
    QTemporaryDir folder;
    const QString staging = folder.filePath(QStringLiteral(".quillmere-update-1"));
    ASSERT_TRUE(QDir().mkpath(staging));
    // The folder itself is private to its owner, which leaves the request file's group permission
    // as the one thing wrong in the last row.
    QFile::setPermissions(staging, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Readable by the group: not private, so the folder gets nothing written into it.
    const QString request = writeFile(folder, QStringLiteral(".quillmere-update-1/request.json"), "{}");
    QFile::setPermissions(request, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QString sw = QStringLiteral("--apply-self-update");
    struct Row
    {
        QStringList arguments;
        int exitCode;
    };
    // Code 2 stands for a wrong argument list and code 1 for a request that has the right shape
    // but is refused. Neither prints anything, so the code is the only sign.
    const Row rows[] = {
        {{sw}, 2},
        {{sw, request, request}, 2},
        {{request, sw}, 2},
        {{sw, request}, 1},
    };
    for (const Row &row : rows) {
        const ProgramRun run = runQuillmere(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty() && run.err.isEmpty()) << run.err.constData();
    }
    // Hidden entries are listed too, so a dot file written into the folder would be noticed. The
    // request placed there by the test must be all there is.
    EXPECT_EQ(QDir(staging).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("request.json")});
}

TEST(DiagnosticModes, RecoveryResourceCheckFindsTheShippedScriptOnlyInAPackagedApplication)
{
    // The built program sits in Quillmere.app, which carries the migration script.
    const ProgramRun packaged = runQuillmere({QStringLiteral("--check-recovery-resources")});
    EXPECT_EQ(packaged.exitCode, 0);
    // Starts from the executable's folder and lets cleanPath fold the step upwards:
    // /x/Quillmere.app/Contents/MacOS/../Resources becomes /x/Quillmere.app/Contents/Resources.
    // The program reports the folded path, so the comparison needs it as well.
    QByteArray shipped = QDir::cleanPath(QFileInfo(QStringLiteral(QUILLMERE_EXECUTABLE)).path()
                                         + QStringLiteral("/../Resources/quillmere-mac-installer_quillmere-mac-installer.bundle/"
                                                          "exec-approvals-migration.mjs"))
                             .toUtf8();
    // The program writes each slash in its JSON as a backslash and a slash, so the expected path
    // gets the same form.
    shipped.replace('/', "\\/");
    // Version and build are macros holding string literals, which the compiler joins to their
    // neighbours before the path is added.
    EXPECT_EQ(packaged.out, R"({"build":")" QUILLMERE_BUILD_NUMBER_TEXT R"(","ok":true,"resource":")" + shipped
                                + R"(","version":")" QUILLMERE_VERSION_TEXT "\"}\n");

    // A packaged copy without the script is refused.
    QTemporaryDir bare;
    // Only the folder for the executable is made, with no Resources and no Info.plist. That is why
    // build and version are both "unknown" in the expected line. It must exist before the copy, as
    // QFile::copy creates no folders.
    ASSERT_TRUE(QDir().mkpath(bare.filePath(QStringLiteral("Bare.app/Contents/MacOS"))));
    const QString bareCopy = bare.filePath(QStringLiteral("Bare.app/Contents/MacOS/Quillmere"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLMERE_EXECUTABLE), bareCopy));
    QFile::setPermissions(bareCopy, QFile::permissions(bareCopy) | QFile::ExeOwner);
    const ProgramRun missing = runProgram(bareCopy, {QStringLiteral("--check-recovery-resources")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out,
              R"({"build":"unknown","error":"Quillmere repair resource is missing or unreadable. )"
              R"(Update or reinstall Quillmere before retrying Repair Gateway. No recovery backup or OpenClaw update was )"
              R"(started.","ok":false,"version":"unknown"})" "\n");

    // A packaged copy carrying the script, without a version in its information: the path comes
    // back with every slash escaped.
    QTemporaryDir folder;
    // The ending is in capitals on purpose: the folder must count as an application whatever the
    // case of its ending.
    const QString contents = folder.filePath(QStringLiteral("Copy.APP/Contents"));
    const QString resources = contents + QStringLiteral("/Resources/quillmere-mac-installer_quillmere-mac-installer.bundle");
    ASSERT_TRUE(QDir().mkpath(contents + QStringLiteral("/MacOS")) && QDir().mkpath(resources));
    // The build is a string and is reported as "7". The short version is an integer, 3, which is
    // not taken as a version, so the line says "unknown" for it while the check still passes.
    writeFile(folder, QStringLiteral("Copy.APP/Contents/Info.plist"),
              R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>CFBundleVersion</key><string>7</string>)"
              R"(<key>CFBundleShortVersionString</key><integer>3</integer></dict></plist>)");
    writeFile(folder, QStringLiteral("Copy.APP/Contents/Resources/quillmere-mac-installer_quillmere-mac-installer.bundle/exec-approvals-migration.mjs"),
              "export {};\n");
    const QString packagedCopy = contents + QStringLiteral("/MacOS/Quillmere");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLMERE_EXECUTABLE), packagedCopy));
    QFile::setPermissions(packagedCopy, QFile::permissions(packagedCopy) | QFile::ExeOwner);
    const ProgramRun found = runProgram(packagedCopy, {QStringLiteral("--check-recovery-resources")});
    EXPECT_EQ(found.exitCode, 0);
    QByteArray escaped = resources.toUtf8() + "/exec-approvals-migration.mjs";
    escaped.replace('/', "\\/");
    EXPECT_EQ(found.out, R"({"build":"7","ok":true,"resource":")" + escaped + R"(","version":"unknown"})" "\n");

    // This copy lies beside Copy.APP rather than inside it, so it has no application folder around
    // it and gets a different message from the packaged copy that lacks its script.
    const QString loose = folder.filePath(QStringLiteral("Quillmere"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLMERE_EXECUTABLE), loose));
    QFile::setPermissions(loose, QFile::permissions(loose) | QFile::ExeOwner);
    const ProgramRun unpackaged = runProgram(loose, {QStringLiteral("--check-recovery-resources")});
    EXPECT_EQ(unpackaged.exitCode, 1);
    EXPECT_EQ(unpackaged.out,
              R"({"build":"unknown","error":"Run this diagnostic from a packaged Quillmere.app.","ok":false,"version":"unknown"})"
              "\n");
}

TEST(DiagnosticModes, JsonLineEscapesEverySlash)
{
    // The object is given with resource first, yet ok comes first in the line, because QJsonObject
    // keeps its keys sorted. The path /a/b.mjs turns into \/a\/b.mjs, and the line ends with a
    // newline.
    EXPECT_EQ(DiagnosticModes::jsonLine(QJsonObject{{QStringLiteral("resource"), QStringLiteral("/a/b.mjs")}, {QStringLiteral("ok"), true}}),
              R"({"ok":true,"resource":"\/a\/b.mjs"})"
              "\n");
}

} // namespace diagnostic_modes_test
