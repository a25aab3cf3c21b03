/*
 * Builds the record of a process from what the system reports at the moment of asking, keeping
 * nothing between calls. A platform-specific half supplies the process ids and the raw facts of
 * one process: sysctl and libproc on macOS, /proc elsewhere. The shared half turns the
 * executable's path into a bundle, reads the identifier from its Info.plist and decides whether
 * the process has ended or finished launching. A search by identifier builds such a record for
 * each listed process.
 */
#include "platform/RunningApplications.h"

#include "platform/FileSystem.h"
#include "platform/ProcessIdentity.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QVariant>

#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

#if defined(Q_OS_MACOS)
#include <libproc.h>
#include <sys/proc.h>
#include <sys/sysctl.h>
#endif

namespace platform {
namespace {

QString identifierOfBundle(const QString &bundle)
{
    const std::optional<QVariant> info = PropertyList::readFile(bundle + QStringLiteral("/Contents/Info.plist"));
    if (!info)
        return {};
    // A value of another type, such as a number, counts as no identifier instead of being
    // converted to text.
    const QVariant identifier = info->toMap().value(QStringLiteral("CFBundleIdentifier"));
    return identifier.typeId() == QMetaType::QString ? identifier.toString() : QString();
}

// An empty optional means that this one reading failed although the process was found; a process
// not found gives no facts at all.
struct ProcessFacts
{
    std::optional<QString> executable;
    std::optional<ReferenceDate> launchDate;
    bool zombie = false;
};

#if defined(Q_OS_MACOS)

std::optional<ProcessFacts> processFacts(pid_t pid)
{
    int request[] = {CTL_KERN, KERN_PROC, KERN_PROC_PID, int(pid)};
    struct kinfo_proc info = {};
    size_t size = sizeof info;
    // For a pid that does not exist sysctl can succeed and return no data, so the size has to be
    // checked too.
    if (::sysctl(request, 4, &info, &size, nullptr, 0) != 0 || size == 0)
        return std::nullopt;
    ProcessFacts facts;
    facts.zombie = info.kp_proc.p_stat == SZOMB;
    const timeval start = info.kp_proc.p_starttime;
    // The whole seconds are shifted as integers before the fraction is added: 978307210 seconds
    // and 500000 microseconds give 10.5.
    facts.launchDate = ReferenceDate{double(start.tv_sec - ReferenceDate::unixSecondsAtReference) + start.tv_usec / 1e6};
    char path[PROC_PIDPATHINFO_MAXSIZE] = {};
    if (::proc_pidpath(pid, path, sizeof path) > 0)
        facts.executable = QFile::decodeName(path);
    return facts;
}

QList<pid_t> allProcesses()
{
    // The first call only counts; the 64 spare places leave room for processes started before the
    // second. A failed second call gives an empty list.
    QList<pid_t> pids(::proc_listallpids(nullptr, 0) + 64);
    const int count = ::proc_listallpids(pids.data(), int(pids.size() * sizeof(pid_t)));
    pids.resize(qMax(0, count));
    return pids;
}

#else

// The boot instant in seconds since 1970, from /proc/stat: a process's start is counted from it.
std::optional<qint64> bootSeconds()
{
    const std::optional<QByteArray> stat = FileSystem::readRegularFile(QStringLiteral("/proc/stat"), 1024 * 1024);
    if (!stat)
        return std::nullopt;
    for (const QByteArray &line : stat->split('\n')) {
        if (line.startsWith("btime ")) {
            bool ok = false;
            const qint64 value = line.mid(6).trimmed().toLongLong(&ok);
            if (ok)
                return value;
        }
    }
    return std::nullopt;
}

std::optional<ProcessFacts> processFacts(pid_t pid)
{
    const std::optional<QByteArray> stat
        = FileSystem::readRegularFile(QStringLiteral("/proc/%1/stat").arg(pid), 64 * 1024);
    if (!stat)
        return std::nullopt;
    const QList<QByteArray> fields = ProcessIdentity::statFieldsAfterCommand(*stat);
    if (fields.isEmpty())
        return std::nullopt;
    ProcessFacts facts;
    facts.zombie = fields.constFirst() == "Z" || fields.constFirst() == "X";
    const std::optional<qint64> ticks = ProcessIdentity::startTime(pid);
    const std::optional<qint64> boot = bootSeconds();
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    // With a boot at 978307300, 250 ticks and 100 ticks per second this gives 100 + 2.5 = 102.5.
    // If one of the three is missing, the date stays unknown.
    if (ticks && boot && ticksPerSecond > 0)
        facts.launchDate = ReferenceDate{double(*boot - ReferenceDate::unixSecondsAtReference)
                                         + double(*ticks) / double(ticksPerSecond)};
    char path[PATH_MAX] = {};
    const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(pid));
    const ssize_t length = ::readlink(link.constData(), path, sizeof path - 1);
    // readlink writes no terminating zero, so the length it returns bounds the name.
    if (length > 0)
        facts.executable = QFile::decodeName(QByteArray(path, length));
    return facts;
}

QList<pid_t> allProcesses()
{
    QList<pid_t> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (ok && pid > 0)
            pids.append(pid_t(pid));
    }
    return pids;
}

#endif

} // namespace

std::optional<QString> RunningApplications::bundleOfExecutable(const QString &executable)
{
    // Goes by the path alone, upwards from the file: /a/B.app/Contents/MacOS/B gives /a/B.app.
    const QFileInfo file(executable);
    const QDir macOS = file.dir();
    if (macOS.dirName() != QLatin1String("MacOS"))
        return std::nullopt;
    const QString contents = QFileInfo(macOS.absolutePath()).path();
    if (QFileInfo(contents).fileName() != QLatin1String("Contents"))
        return std::nullopt;
    const QString bundle = QFileInfo(contents).path();
    if (QFileInfo(bundle).suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return bundle;
}

std::optional<RunningApplication> RunningApplications::find(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    const std::optional<ProcessFacts> facts = processFacts(pid);
    if (!facts)
        return std::nullopt;
    RunningApplication record;
    record.pid = pid;
    record.launchDate = facts->launchDate;
    // A zombie still has a pid and facts, but counts as terminated and so gets no bundle or
    // identifier.
    record.terminated = facts->zombie || ProcessIdentity::isDefinitelyGone(pid);
    if (facts->executable && !record.terminated) {
        record.bundlePath = bundleOfExecutable(*facts->executable);
        if (record.bundlePath)
            record.bundleIdentifier = identifierOfBundle(*record.bundlePath);
    }
#if defined(Q_OS_MACOS)
    record.finishedLaunching = !record.terminated;
#else
    // Without a launch date this stays false; 1.5 seconds after the start it is false, from 2
    // seconds on true.
    record.finishedLaunching = !record.terminated && record.launchDate
        && ReferenceDate::now().secondsSince(*record.launchDate) >= settleSeconds;
#endif
    return record;
}

QList<RunningApplication> RunningApplications::withBundleIdentifier(const QString &identifier)
{
    QList<RunningApplication> found;
    for (pid_t pid : allProcesses()) {
        // A process may end after it was listed; it then has no record and is passed over.
        const std::optional<RunningApplication> record = find(pid);
        if (record && record->bundleIdentifier == identifier)
            found.append(*record);
    }
    return found;
}

} // namespace platform
