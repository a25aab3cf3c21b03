#pragma once

#include "platform/ReferenceDate.h"
#include "platform/RunningApplications.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

#include <sys/types.h>

namespace platform {
class ChildProcess;
}

// The application replacing itself. The running application stages a verified copy of the new
// version beside itself and hands over to it (prepareAndLaunch); the copy, started in helper mode
// (runHelper), waits for the application to quit, exchanges the two bundles in one atomic rename
// and launches the new version, or puts the previous one back and relaunches it with the reason.
// Every check refuses on doubt: the installed application is never lost.
namespace QuillmereSelfUpdater {

// The product's signing identity; the bundle identifier is the one in the bundle's Info.plist.
QString bundleIdentifier();
QString teamIdentifier();
// The inline requirement codesign checks every bundle against.
QString designatedRequirement();

// Every refusal of the self-updater; a system failure is one too, with the system's description.
class UpdateError : public std::exception
{
public:
    explicit UpdateError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A bundle's (CFBundleShortVersionString, CFBundleVersion).
struct Identity
{
    QString version;
    QString build;
    friend bool operator==(const Identity &, const Identity &) = default;
};

// The request file the hand-over writes into the staging folder for the helper.
struct Request
{
    QString destination;
    QString version;
    QString build;
    QString previousVersion;
    QString previousBuild;
    qint32 parentPID = 0;
    std::optional<platform::ReferenceDate> parentLaunchDate;

    QByteArray toJson() const;
    // Strict: every key but parentLaunchDate, each of its type; unknown keys are ignored.
    static Request fromJson(const QByteArray &json);
};

// What the self-updater asks of the system, and how long it waits. Tests put in their own
// processes and short waits.
struct System
{
    std::function<std::optional<platform::RunningApplication>(pid_t)> application;
    std::function<QList<platform::RunningApplication>(const QString &bundleIdentifier)> applications;
    std::function<pid_t()> parentProcessID;
    pid_t processID = 0;
    QString home;
    std::function<QString()> ownBundle; // the bundle this process runs from
    // How a launched application that did not finish launching is stopped.
    std::function<void(platform::ChildProcess &)> stopLaunched;
    std::chrono::milliseconds commandLimit{std::chrono::seconds(120)};
    std::chrono::milliseconds readyWait{std::chrono::seconds(30)};
    std::chrono::milliseconds quitWait{std::chrono::seconds(120)};
    std::chrono::milliseconds launchWait{std::chrono::seconds(90)};

    // This process on this system.
    static System live();
};

// A path with "." and ".." resolved and no trailing "/"; relative paths against the current folder.
QString standardized(const QString &path);
// The standardized path with every symbolic link resolved; a missing last entry is kept by name.
QString resolvingSymlinks(const QString &path);

// Runs a tool with output into a private file and a time limit; returns its first 8,192 bytes.
QString run(const QString &executable, const QStringList &arguments, const System &system = System::live());
// Terminate, up to 3 s, kill, up to 3 s.
void stop(platform::ChildProcess &process);
void verifySignature(const QString &bundle, bool gatekeeper, const System &system = System::live());
Identity identity(const QString &bundle);
void validateDestination(const QString &bundle, const QString &home);
void validateStaging(const QString &staging, const QString &requestFile);
bool parentMatches(const platform::RunningApplication &record, const Request &request,
                   const System &system = System::live());
bool hasOtherRunningApp(const QString &bundle, const QSet<pid_t> &excluding, const System &system = System::live());
// The reason a relaunched application was given after a failed update, when it is trustworthy.
std::optional<QString> launchFailureMessage(const QStringList &arguments, const QString &home);
// Whether (version, build) is a newer release than (oldVersion, oldBuild).
bool isNewer(const QString &version, const QString &build, const QString &oldVersion, const QString &oldBuild);

// The running application's half: stages the verified image's application and starts it in helper
// mode. Blocks for minutes at worst; on failure the installed application is untouched.
void prepareAndLaunch(const QString &verifiedDMG, const QString &expectedVersion, const QString &expectedBuild,
                      const System &system = System::live());
// The staged copy's half, for "--apply-self-update <request file>": the process's exit code.
int runHelper(const QStringList &arguments, const System &system = System::live());
// Starts the bundle's executable and returns once it has finished launching.
void launchAndConfirm(const QString &bundle, const QStringList &arguments, const System &system = System::live());

} // namespace QuillmereSelfUpdater
