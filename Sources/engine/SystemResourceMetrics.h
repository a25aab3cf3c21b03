#pragma once

#include "engine/ProcessTable.h"
#include "engine/SystemUsageSnapshot.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

// Turns what the system reports (the text of `vm_stat`, `top`, `sysctl` and `ps` on macOS, the
// files of /proc on Linux) into the figures of the machine card and the resource panels. Pure
// apart from the /proc readers, which only read.
class SystemResourceMetrics
{
public:
    SystemResourceMetrics() = delete;

    struct Memory
    {
        double usedGB = 0;
        double availableGB = 0;
        friend bool operator==(const Memory &, const Memory &) = default;
    };
    // Resident memory in MiB of LM Studio, the OpenClaw gateway (each with its descendants) and Node.
    struct ProcessMemory
    {
        qint64 lmStudio = 0;
        qint64 gateway = 0;
        qint64 node = 0;
        friend bool operator==(const ProcessMemory &, const ProcessMemory &) = default;
    };
    // Which processes belong to LM Studio and the gateway (descendants included) and which are Node.
    struct ProcessSets
    {
        QSet<qint64> lmStudio;
        QSet<qint64> gateway;
        QSet<qint64> node;
    };

    // --- macOS tool output
    // Used and available memory from `vm_stat` and the physical size; (0, 0) when unreadable.
    static Memory memory(const QString &vmStat, quint64 totalBytes);
    // From `ps -ww -axo pid=,ppid=,rss=,comm=` and `ps -ww -axo pid=,args=`.
    static ProcessMemory processMemory(const QString &ps, const QString &arguments);
    // The rows of those two outputs, with owners from `ps -axo pid=,uid=` when given.
    static ProcessTable processTable(const QString &ps, const QString &arguments, const QString &owners = {});
    // User plus system percentage of `top`'s "CPU usage" line; 0 when unreadable.
    static double parseCPUPercent(const QString &line);
    // The value after `marker` in `sysctl vm.swapusage`, in GiB; 0 when absent or unreadable.
    static double parseSwapUsage(const QString &text, const QString &marker);
    // `sysctl -n hw.memsize`: bytes, 0 when not an unsigned decimal number.
    static quint64 parseMemorySize(const QString &text);
    // One line of `ps -Ao pid,pcpu,rss,comm`; none for the header or a malformed line.
    static std::optional<ProcessUsageItem> processUsageRow(const QString &line);

    // --- Any table
    // The gateway is what a service manager or Quillmere's supervisor records (`recordedGateways`),
    // or a process that runs `gateway` / `gateway run`, with its descendants; other runs of the
    // command line (`configure`, `logs --follow`, `gateway status`) are left out.
    static ProcessSets classify(const ProcessTable &table, const QSet<qint64> &recordedGateways = {});
    static ProcessMemory processMemory(const ProcessTable &table);
    // The script a Node command line runs, or "" (inline code, no script).
    static QString nodeEntryScript(const QString &arguments);

    // --- Linux /proc (the root is a parameter so that tests read a fixture tree)
    static ProcessTable readProcessTable(const QString &procRoot);
    // MemTotal, MemAvailable, SwapTotal and SwapFree of `meminfo`, in bytes; none when missing.
    struct MemoryInfo
    {
        std::optional<quint64> total;
        std::optional<quint64> available;
        std::optional<quint64> swapTotal;
        std::optional<quint64> swapFree;
    };
    static MemoryInfo parseMemInfo(const QString &meminfo);
    // Busy and total jiffies of the "cpu" line of `stat`; none when missing.
    struct CPUTimes
    {
        quint64 busy = 0;
        quint64 total = 0;
    };
    static std::optional<CPUTimes> parseCPUTimes(const QString &stat);
    // Busy share between two samples, 0 to 100.
    static double cpuPercent(const CPUTimes &first, const CPUTimes &second);
    // A whole file of /proc (their sizes read as 0, so they are read to the end); empty on failure.
    static QByteArray readProcFile(const QString &path);
};
