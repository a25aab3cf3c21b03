// Reading the Linux /proc files that stand in for macOS's `vm_stat`, `sysctl`, `top` and `ps`.
#include "engine/SystemResourceMetrics.h"

#include "platform/ProcessIdentity.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the value of one meminfo line when its label is exactly `name`. Requiring the colon right
// after the name keeps a longer label with the same beginning from matching. The sample line below
// gives 16314532 * 1024 = 16706080768 bytes; a number without the kB unit is returned unscaled.
std::optional<quint64> memInfoBytes(QStringView line, QStringView name)
{
    if (!line.startsWith(name) || line.size() <= name.size() || line[name.size()] != QLatin1Char(':'))
        return std::nullopt;
    // "MemTotal:       16314532 kB"
    const QList<QStringView> words = line.sliced(name.size() + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    bool read = false;
    const quint64 value = words[0].toULongLong(&read);
    if (!read)
        return std::nullopt;
    return words.size() > 1 && words[1] == QLatin1String("kB") ? value * 1024 : value;
}

// Size of a memory page in KiB, needed because `statm` counts pages. It is asked for once and
// kept; 4 stands in when the system gives no positive answer.
qint64 procPageKiB()
{
    static const qint64 kib = [] {
        const long size = ::sysconf(_SC_PAGESIZE);
        return size > 0 ? qint64(size) / 1024 : 4;
    }();
    return kib;
}

// One process directory: none when it vanished while being read or its `stat` is malformed.
std::optional<ProcessEntry> procEntry(const QString &directory, qint64 pid)
{
    const QByteArray stat = SystemResourceMetrics::readProcFile(directory + QStringLiteral("/stat"));
    // "<pid> (<name>) <state> <ppid> …".
    const qsizetype open = stat.indexOf('(');
    // The last parenthesis ends the name, since a program name may itself contain one: in "12 (a)
    // b) S 1" the name is "a) b".
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    const QList<QByteArray> fields = platform::ProcessIdentity::statFieldsAfterCommand(stat);
    if (fields.size() < 2)
        return std::nullopt;
    bool parentRead = false;
    ProcessEntry entry;
    entry.pid = pid;
    entry.parent = fields[1].toLongLong(&parentRead);
    if (!parentRead)
        return std::nullopt;

    // The second number of `statm` is the resident page count: 2500 pages of 4 KiB make 10000 KiB.
    // If the file can no longer be read, the process stays in the table with 0.
    const QList<QByteArray> statm = SystemResourceMetrics::readProcFile(directory + QStringLiteral("/statm")).split(' ');
    entry.rssKiB = statm.size() > 1 ? std::max<qint64>(statm[1].toLongLong(), 0) * procPageKiB() : 0;

    // The program is argv[0], not the thread name in `stat`: that is cut at 15 characters, and
    // Node names its main thread "node-MainThread".
    const platform::ProcessIdentity::CommandLine commandLine =
        platform::ProcessIdentity::commandLine(SystemResourceMetrics::readProcFile(directory + QStringLiteral("/cmdline")));
    if (commandLine.command.isEmpty() && commandLine.arguments.isEmpty()) {
        entry.command = QString::fromUtf8(stat.mid(open + 1, close - open - 1)); // kernel threads have none
    } else {
        entry.command = commandLine.command;
        entry.arguments = commandLine.arguments;
    }

    // The owner is taken from the process directory. If the process ends before this call, the
    // entry is still returned with its owner left as constructed.
    struct stat info{};
    if (::stat(QFile::encodeName(directory).constData(), &info) == 0)
        entry.owner = info.st_uid;
    return entry;
}

} // namespace

QByteArray SystemResourceMetrics::readProcFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray contents;
    char buffer[4096];
    for (;;) {
        // The buffer size sets the chunk, not a limit on the file. A read interrupted by a signal
        // is repeated; end of file and other errors both leave the loop.
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            contents.append(buffer, count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(fd);
    return contents;
}

ProcessTable SystemResourceMetrics::readProcessTable(const QString &procRoot)
{
    ProcessTable table;
    const QStringList names = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool read = false;
        const qint64 pid = name.toLongLong(&read);
        // Process directories are named by their number, so entries such as "self" or "sys" are
        // passed over. Processes can end between the listing and the read, and those are left out.
        if (!read || pid <= 0)
            continue;
        if (auto entry = procEntry(procRoot + QLatin1Char('/') + name, pid))
            table.append(std::move(*entry));
    }
    return table;
}

// Each line fills at most one field and the order of lines does not matter. Fields whose line is
// missing or unreadable stay none, so callers can tell that from a real 0.
SystemResourceMetrics::MemoryInfo SystemResourceMetrics::parseMemInfo(const QString &meminfo)
{
    MemoryInfo info;
    for (QStringView line : QStringView(meminfo).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (const auto value = memInfoBytes(line, u"MemTotal"))
            info.total = value;
        else if (const auto value = memInfoBytes(line, u"MemAvailable"))
            info.available = value;
        else if (const auto value = memInfoBytes(line, u"SwapTotal"))
            info.swapTotal = value;
        else if (const auto value = memInfoBytes(line, u"SwapFree"))
            info.swapFree = value;
    }
    return info;
}

std::optional<SystemResourceMetrics::CPUTimes> SystemResourceMetrics::parseCPUTimes(const QString &stat)
{
    for (QStringView line : QStringView(stat).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The blank after "cpu" selects the line for the whole machine and passes over "cpu0",
        // "cpu1" and so on.
        if (!line.startsWith(QLatin1String("cpu ")))
            continue;
        // user nice system idle iowait irq softirq steal (guest time is already in user)
        const QList<QStringView> words = line.sliced(4).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < 4)
            return std::nullopt;
        CPUTimes times;
        // Stopping after eight words keeps guest time from being added twice. For "cpu 100 0 50
        // 800 50" the total is 1000 and busy is 150, as the 800 idle and 50 iowait count toward
        // the total alone.
        for (qsizetype i = 0; i < words.size() && i < 8; ++i) {
            const quint64 value = words[i].toULongLong();
            times.total += value;
            if (i != 3 && i != 4) // idle and waiting for I/O are not busy
                times.busy += value;
        }
        return times;
    }
    return std::nullopt;
}

double SystemResourceMetrics::cpuPercent(const CPUTimes &first, const CPUTimes &second)
{
    // The counters are unsigned, so a second sample behind the first would wrap to a huge
    // difference; equal totals would divide by zero. From 150 busy of 1000 to 200 busy of 1200,
    // the share is 50 / 200, or 25 percent.
    if (second.total <= first.total || second.busy < first.busy)
        return 0;
    const double share = 100.0 * double(second.busy - first.busy) / double(second.total - first.total);
    return std::clamp(share, 0.0, 100.0);
}
