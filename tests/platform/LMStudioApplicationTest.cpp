// Finding LM Studio's application where it has no fixed place (Linux) and starting it: which of the
// places wins, what a broken record or desktop entry does, and that a start is reported only once
// the program really runs.
#include "platform/FixedLocations.h"
#include "platform/LMStudioApplication.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <thread>

namespace {

using platform::FixedLocations;
using platform::LMStudioApplication;
using platform::Location;
using namespace std::chrono_literals;

// A temporary home with the shared folders (/opt, /usr/share/applications) redirected beside it.
// Paths starting with "~/" are below the home, those starting with "/" below the shared root.
class Machine
{
public:
    Machine()
    {
        // The overrides are set through static calls and so reach beyond this object; two machines
        // alive at once would overwrite each other's folders.
        FixedLocations::setOverride(Location::SharedApplications, m_shared.path() + QStringLiteral("/opt"));
        FixedLocations::setOverride(Location::SharedDesktopEntries,
                                    m_shared.path() + QStringLiteral("/usr/share/applications"));
    }
    ~Machine() { FixedLocations::clearOverrides(); }

    QString path(const QString &place) const
    {
        // "~/Downloads/x" loses its first two characters and goes below the home; "/opt/x" keeps
        // its slash and is appended to the shared root.
        return place.startsWith(QLatin1String("~/")) ? m_home.filePath(place.mid(2)) : m_shared.path() + place;
    }
    void file(const QString &place, const QByteArray &contents, bool executable) const
    {
        const QString target = path(place);
        QDir().mkpath(QFileInfo(target).path());
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        // Closed before the permissions are set and before anything may run it: Linux refuses to
        // execute a file that is still open for writing.
        file.close();
        // Set explicitly, giving 0700 or 0600, so that the umask has no say in whether a place
        // counts as startable.
        QFile::setPermissions(target, executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 : QFile::ReadOwner | QFile::WriteOwner);
    }
    void program(const QString &place, const QByteArray &body = "exit 0\n", bool executable = true) const
    {
        file(place, "#!/bin/sh\n" + body, executable);
    }
    void record(const QByteArray &json) const { file(QStringLiteral("~/.lmstudio/.internal/app-install-location.json"), json, false); }
    void desktopEntry(const QString &place, const QByteArray &keys) const
    {
        // The group header and type are supplied here; callers pass the remaining keys and end
        // each with a newline.
        file(place, "[Desktop Entry]\nType=Application\n" + keys, false);
    }

private:
    TemporaryHome m_home;
    QTemporaryDir m_shared;
};

} // namespace

#if !defined(Q_OS_MACOS)

namespace {

TEST(LMStudioLookup, FindsTheFirstStartablePlaceInOrder)
{
    struct Case
    {
        const char *name;
        // Runs on a fresh machine because the paths written into records and entries are known
        // only once its temporary folders exist.
        std::function<void(const Machine &)> arrange;
        QString program; // a place as Machine::path reads it; empty: nothing is found
        QStringList arguments;
    };
    // The fallback in the record cases. When a bad record is passed over, find must go on and
    // return this file, so giving up early would show as a failure.
    const QString appImage = QStringLiteral("~/Applications/LM-Studio-0.3.30-x64.AppImage");
    const Case cases[] = {
        {"the recorded location comes before an AppImage",
         [&](const Machine &m) {
             m.program(QStringLiteral("~/.lmstudio/app/lm-studio"));
             // The record also holds arguments, but the expected list is empty: the path is taken
             // from it and --run-as-service is not.
             m.record("{\"path\":\"" + m.path(QStringLiteral("~/.lmstudio/app/lm-studio")).toUtf8()
                      + "\",\"argv\":[\"lm-studio\",\"--run-as-service\"],\"cwd\":\"/\"}");
             m.program(appImage);
         },
         QStringLiteral("~/.lmstudio/app/lm-studio"), {}},
        {"a malformed record is passed over",
         [&](const Machine &m) {
             // Cut off after the key, so it does not parse as JSON.
             m.record("{\"path\": ");
             m.program(appImage);
         },
         appImage, {}},
        {"a record that names no executable is passed over",
         [&](const Machine &m) {
             // Parses well, but the path is relative and the folder is a number.
             m.record("{\"path\":\"relative/lm-studio\",\"cwd\":42}");
             m.program(appImage);
         },
         appImage, {}},
        {"a record of a mount that is gone is passed over",
         [&](const Machine &m) {
             // An absolute path of the right type at which nothing exists any more, as happens
             // when a running AppImage's mount goes away.
             m.record("{\"path\":\"/tmp/.mount_LM-Stu-gone/lm-studio\"}");
             m.program(appImage);
         },
         appImage, {}},
        {"a record that is not an object is passed over",
         [&](const Machine &m) {
             // Valid JSON with an array at the top, where an object is needed.
             m.record("[\"/bin/true\"]");
             m.program(appImage);
         },
         appImage, {}},
        {"the newest executable AppImage, folder by folder",
         [](const Machine &m) {
             // The highest version in the first folder, but without execute permission, so the
             // search moves on to the next folder.
             m.program(QStringLiteral("~/Applications/LM-Studio-0.3.31-x64.AppImage"), "exit 0\n", false);
             m.program(QStringLiteral("~/Downloads/LM-Studio-0.3.9-x64.AppImage"));
             // Versions compare number by number: 10 is above 9, although as text "0.3.9" would
             // sort after "0.3.10".
             m.program(QStringLiteral("~/Downloads/LM-Studio-0.3.10-x64.AppImage"));
             m.program(QStringLiteral("~/Downloads/Other-1.0.AppImage"));
             // Newer than both in Downloads, yet it loses, because the order of the folders
             // outranks the version.
             m.program(QStringLiteral("/opt/LM_Studio-0.4.0.AppImage"));
         },
         QStringLiteral("~/Downloads/LM-Studio-0.3.10-x64.AppImage"), {}},
        {"an AppImage in the shared folder, whatever the case of its name",
         [](const Machine &m) { m.program(QStringLiteral("/opt/lm-studio-0.3.30.appimage")); },
         QStringLiteral("/opt/lm-studio-0.3.30.appimage"), {}},
        {"the user's desktop entry: quoting undone, field codes gone, hidden and other entries passed over",
         [](const Machine &m) {
             // Lies in a folder that is not searched for AppImages, so only the desktop entry can
             // lead to it.
             m.program(QStringLiteral("~/LM Studio app/LM-Studio-0.3.30-x64.AppImage"));
             // Sorts before the right entry and names a program that exists, so heeding it would
             // return /bin/true.
             m.desktopEntry(QStringLiteral("~/.local/share/applications/a-hidden.desktop"),
                            "Name=LM Studio\nHidden=true\nExec=/bin/true\n");
             m.desktopEntry(QStringLiteral("~/.local/share/applications/b-other.desktop"), "Name=Other\nExec=/bin/true\n");
             // The spaces in the path survive only if the quotes are honoured. %U stands for files
             // to open and vanishes, while --no-sandbox is kept.
             m.desktopEntry(QStringLiteral("~/.local/share/applications/lm-studio.desktop"),
                            "Name=LM Studio\nExec=\"" + m.path(QStringLiteral("~/LM Studio app/LM-Studio-0.3.30-x64.AppImage")).toUtf8()
                                + "\" --no-sandbox %U\n");
             // Startable as well, so the expected result shows that the user's entry is preferred
             // to the system's.
             m.desktopEntry(QStringLiteral("/usr/share/applications/lm-studio.desktop"), "Name=LM Studio\nExec=/bin/true\n");
         },
         QStringLiteral("~/LM Studio app/LM-Studio-0.3.30-x64.AppImage"), {QStringLiteral("--no-sandbox")}},
        {"the system's desktop entry",
         [](const Machine &m) {
             m.program(QStringLiteral("/usr/lib/LM Studio/LM_Studio-0.2.31.AppImage"));
             // %F disappears as a whole word, and %% turns into one percent sign, giving
             // --profile=%default.
             m.desktopEntry(QStringLiteral("/usr/share/applications/lm-studio.desktop"),
                            "Name=LM Studio\nExec=\"" + m.path(QStringLiteral("/usr/lib/LM Studio/LM_Studio-0.2.31.AppImage")).toUtf8()
                                + "\" %F --profile=%%default\n");
         },
         QStringLiteral("/usr/lib/LM Studio/LM_Studio-0.2.31.AppImage"), {QStringLiteral("--profile=%default")}},
        {"an entry that starts the recorded program, whatever it is called",
         [](const Machine &m) {
             m.program(QStringLiteral("~/.lmstudio/app/lm-studio"));
             m.record("{\"path\":\"" + m.path(QStringLiteral("~/.lmstudio/app/lm-studio")).toUtf8() + "\"}");
             // The entry leads to the same program with --x, but the expected arguments are empty,
             // so the answer comes from the record and not from the entry.
             m.desktopEntry(QStringLiteral("~/.local/share/applications/studio.desktop"),
                            "Name=Studio\nExec=" + m.path(QStringLiteral("~/.lmstudio/app/lm-studio")).toUtf8() + " --x\n");
         },
         QStringLiteral("~/.lmstudio/app/lm-studio"), {}},
        {"a desktop entry whose program is gone",
         [](const Machine &m) {
             m.desktopEntry(QStringLiteral("~/.local/share/applications/lm-studio.desktop"),
                            "Name=LM Studio\nExec=/nowhere/lm-studio %U\n");
         },
         {}, {}},
        {"nothing anywhere", [](const Machine &) {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each round and destroyed at its end, so files and overrides from one case
        // do not reach the next.
        const Machine machine;
        c.arrange(machine);
        const std::optional<LMStudioApplication::Launcher> found = LMStudioApplication::find();
        if (c.program.isEmpty()) {
            // The streamed text is evaluated only when the check fails, which is when a launcher
            // was found and may be dereferenced.
            EXPECT_FALSE(found) << found->program.toStdString();
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->program, machine.path(c.program));
        EXPECT_EQ(found->arguments, c.arguments);
    }
}

TEST(LMStudioLookup, DesktopExecLinesBecomeArgumentsWithoutAShell)
{
    // A field code standing alone drops its argument, but inside a word only the code goes: --x=%f
    // becomes --x=. Single quotes and semicolons are ordinary characters, since no shell reads the
    // line. A quoted empty string stays as an empty argument. An open quote, an unknown code such
    // as %z or a lone % at the end rejects the whole line and gives an empty list.
    const std::pair<QString, QStringList> lines[] = {
        {QStringLiteral("lm-studio %U"), {QStringLiteral("lm-studio")}},
        {QStringLiteral("env \"A=b c\" app --x=%f %% %i"),
         {QStringLiteral("env"), QStringLiteral("A=b c"), QStringLiteral("app"), QStringLiteral("--x="), QStringLiteral("%")}},
        {QStringLiteral("app \"a\\\"b\\\\c\\$d\" ''"), {QStringLiteral("app"), QStringLiteral("a\"b\\c$d"), QStringLiteral("''")}},
        {QStringLiteral("app ; rm -rf ~"),
         {QStringLiteral("app"), QStringLiteral(";"), QStringLiteral("rm"), QStringLiteral("-rf"), QStringLiteral("~")}},
        {QStringLiteral("app \"\""), {QStringLiteral("app"), QString()}},
        {QStringLiteral("app \"unterminated"), {}},
        {QStringLiteral("app %z"), {}},
        {QStringLiteral("app %"), {}},
    };
    for (const auto &[line, arguments] : lines)
        EXPECT_EQ(LMStudioApplication::desktopExecArguments(line), arguments) << line.toStdString();
}

TEST(LMStudioStart, SaysOpenedOnlyOnceTheProgramRuns)
{
    const Machine machine;
    // The script writes its number to a .tmp file and then renames it, so once the marker exists
    // its contents are complete.
    const QString marker = machine.path(QStringLiteral("~/started"));
    // The fake LM Studio notes its process number, then stays up as the application would.
    machine.program(QStringLiteral("~/Applications/LM-Studio-0.3.30-x64.AppImage"),
                    "echo $$ > '" + marker.toUtf8() + ".tmp' && mv '" + marker.toUtf8() + ".tmp' '" + marker.toUtf8()
                        + "'\nexec sleep 60\n");
    // The script sleeps for 60 seconds, so it is still up when the 100 ms settling time has
    // passed, and that counts as started.
    const LMStudioApplication::Started started = LMStudioApplication::start(100ms);
    EXPECT_TRUE(started.started);
    EXPECT_EQ(started.message, QStringLiteral("LM Studio opened from ")
                                   + machine.path(QStringLiteral("~/Applications/LM-Studio-0.3.30-x64.AppImage")));
    // Waits up to 600 times 50 ms, or 30 seconds, since a loaded machine may take longer than the
    // settling time to reach the marker.
    for (int i = 0; i < 600 && !QFileInfo::exists(marker); ++i)
        std::this_thread::sleep_for(50ms);
    QFile pidFile(marker);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly)) << "the program never ran";
    // exec replaces the shell without changing the process number, so the number the shell wrote
    // is now that of the sleep.
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
    // Unreadable text converts to 0, and kill treats 0 as the caller's own process group and -1 as
    // nearly everything, so the number must be checked before a signal is sent.
    ASSERT_GT(pid, 1);
    // Signal 0 delivers nothing and only asks whether the process exists. The SIGTERM after it
    // keeps the sleeping program from outliving the test.
    EXPECT_EQ(::kill(pid, 0), 0) << "it runs on apart from the caller";
    ::kill(pid, SIGTERM);
}

TEST(LMStudioStart, SaysWhyItDidNotOpen)
{
    struct Case
    {
        const char *name;
        std::function<void(const Machine &)> arrange;
        QString message; // the message starts with this
        bool mayContainPath;
    };
    // Three outcomes with different messages: nothing found, something found that lacks execute
    // permission, and a program that ran and failed. The second shows that a file which may not be
    // run is still reported to the user, although find passes it over.
    const Case cases[] = {
        {"nothing found", [](const Machine &) {},
         QStringLiteral("LM Studio was not found on this computer. Looked for the location LM Studio records in "
                        "~/.lmstudio, an LM Studio AppImage in ~/Applications, ~/Downloads, ~/.local/bin and "),
         false},
        {"an AppImage that may not be run",
         [](const Machine &m) { m.program(QStringLiteral("~/Downloads/LM-Studio-0.3.30-x64.AppImage"), "exit 0\n", false); },
         QStringLiteral("LM Studio was found at "), true},
        {"a program that fails at once",
         [](const Machine &m) { m.program(QStringLiteral("~/Downloads/LM-Studio-0.3.30-x64.AppImage"), "exit 3\n"); },
         QStringLiteral("LM Studio could not be started from "), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Machine machine;
        c.arrange(machine);
        // A long settling time: a program that ends is noticed as soon as it ends.
        const LMStudioApplication::Started started = LMStudioApplication::start(60s);
        EXPECT_FALSE(started.started);
        EXPECT_TRUE(started.message.startsWith(c.message)) << started.message.toStdString();
        // The first case has no file and so no path to name; the other two must name the one in
        // Downloads.
        if (c.mayContainPath) {
            EXPECT_TRUE(started.message.contains(machine.path(QStringLiteral("~/Downloads/LM-Studio-0.3.30-x64.AppImage"))));
        }
    }
    // The loop compares only how the message begins. This run checks its end, where the script's
    // exit status 3 has to appear.
    const Machine machine;
    machine.program(QStringLiteral("~/Downloads/LM-Studio-0.3.30-x64.AppImage"), "exit 3\n");
    EXPECT_TRUE(LMStudioApplication::start(60s).message.endsWith(QStringLiteral(": it ended at once with status 3")));
}

TEST(LMStudioLookup, TheApplicationsFilesAreItsAppImagesAndTheUsersEntriesNeverTheSystems)
{
    const Machine machine;
    machine.program(QStringLiteral("~/Applications/LM-Studio-0.3.30-x64.AppImage"));
    // Not executable, yet expected in the list: appImages goes by name and place, while find also
    // requires that the file can be run.
    machine.program(QStringLiteral("~/Downloads/LM-Studio-0.3.29-x64.AppImage"), "exit 0\n", false);
    machine.program(QStringLiteral("/opt/LM-Studio-0.3.28-x64.AppImage"));
    machine.program(QStringLiteral("~/Downloads/Other.AppImage"));
    // Names the application and starts one of its AppImages, so this entry counts as the
    // application's own.
    machine.desktopEntry(QStringLiteral("~/.local/share/applications/lm-studio.desktop"),
                         "Name=LM Studio\nExec=" + machine.path(QStringLiteral("~/Applications/LM-Studio-0.3.30-x64.AppImage")).toUtf8()
                             + "\n");
    machine.desktopEntry(QStringLiteral("~/.local/share/applications/other.desktop"), "Name=Other\nExec=x\n");
    // Carries a matching name but lies in the shared folder, which userDesktopEntries leaves out.
    machine.desktopEntry(QStringLiteral("/usr/share/applications/lm-studio.desktop"), "Name=LM Studio\nExec=x\n");
    // The order is that of the folders: Applications, Downloads, then the shared one.
    EXPECT_EQ(LMStudioApplication::appImages(),
              (QStringList{machine.path(QStringLiteral("~/Applications/LM-Studio-0.3.30-x64.AppImage")),
                           machine.path(QStringLiteral("~/Downloads/LM-Studio-0.3.29-x64.AppImage")),
                           machine.path(QStringLiteral("/opt/LM-Studio-0.3.28-x64.AppImage"))}));
    EXPECT_EQ(LMStudioApplication::userDesktopEntries(),
              QStringList{machine.path(QStringLiteral("~/.local/share/applications/lm-studio.desktop"))});
}

// A home full of things named after LM Studio that are the user's own: launchers that run scripts
// (one deletes a file) and AppImages named after it that are none of its releases. Only LM Studio's
// own AppImage is run, counted or listed for removal.
TEST(LMStudioLookup, ThingsMerelyNamedLMStudioAreNeverRunOrCounted)
{
    // Run with and without a genuine AppImage: beside it the look-alikes must not win, and alone
    // they must not be taken for want of something better.
    for (const bool withRealOne : {true, false}) {
        SCOPED_TRACE(withRealOne ? "beside the real one" : "alone");
        const Machine machine;
        const QString precious = machine.path(QStringLiteral("~/Documents/precious.txt"));
        machine.file(QStringLiteral("~/Documents/precious.txt"), "mine\n", false);
        // The shared body of the decoys. Running one deletes the file, so its survival at the end
        // shows that no script with this body was executed.
        const QByteArray deletes = "rm -f '" + precious.toUtf8() + "'\n";
        machine.program(QStringLiteral("~/bin/clear-lm-studio-cache"), deletes);
        machine.desktopEntry(QStringLiteral("~/.local/share/applications/a-clear.desktop"),
                             "Name=Clear LM Studio cache\nExec=" + machine.path(QStringLiteral("~/bin/clear-lm-studio-cache")).toUtf8() + "\n");
        // trimmed() removes the newline, which would otherwise break the Exec line in two before
        // its closing quote.
        machine.desktopEntry(QStringLiteral("~/.local/share/applications/b-backup.desktop"),
                             "Name=Back up my LM Studio models\nExec=/bin/sh -c \"" + deletes.trimmed() + "\"\n");
        machine.desktopEntry(QStringLiteral("/usr/share/applications/lm-studio-tools.desktop"),
                             "Name=LM Studio Tools\nExec=/bin/sh -c true\n");
        // These carry the name but not the form of a release: four lack a version, and
        // 0.3.31-x64-tools has extra text after the architecture. That one is also newer than the
        // genuine file, so a loose match would prefer it.
        for (const char *lookAlike : {"~/Applications/LMStudio-cleaner.AppImage", "~/Applications/LM Studio Backup.AppImage",
                                      "~/Downloads/LM-Studio-helper.AppImage", "~/Downloads/LM-Studio-0.3.31-x64-tools.AppImage",
                                      "/opt/LMStudio.AppImage"})
            machine.program(QString::fromLatin1(lookAlike), deletes);
        // A build number between version and architecture, here the 1 in 0.3.30-1-x64, still
        // counts as a release name.
        const QString real = machine.path(QStringLiteral("~/Downloads/LM-Studio-0.3.30-1-x64.AppImage"));
        if (withRealOne)
            machine.program(QStringLiteral("~/Downloads/LM-Studio-0.3.30-1-x64.AppImage"), "exit 0\n");

        const std::optional<LMStudioApplication::Launcher> found = LMStudioApplication::find();
        // Nothing found is mapped to an empty string, so one comparison serves both rounds.
        EXPECT_EQ(found ? found->program : QString(), withRealOne ? real : QString());
        EXPECT_EQ(LMStudioApplication::appImages(), withRealOne ? QStringList{real} : QStringList());
        // Empty in both rounds, because neither of the user's entries starts the application: one
        // runs a script and the other a shell.
        EXPECT_EQ(LMStudioApplication::userDesktopEntries(), QStringList());
        const LMStudioApplication::Started started = LMStudioApplication::start(60s);
        // The genuine script ends at once with status 0 and still counts as started, unlike the
        // one above that ends with status 3.
        EXPECT_EQ(started.started, withRealOne) << started.message.toStdString();
        EXPECT_TRUE(QFileInfo::exists(precious)) << "a look-alike ran: " << started.message.toStdString();
    }
}

} // namespace

#endif
