// What the machine card reads: the macOS tools' output parsers on recorded output, the Linux /proc
// reader on a small tree and on this machine's own /proc, and the busiest-process rows.
#include "engine/InstallerEngine.h"
#include "engine/SystemResourceMetrics.h"

#include "support/FakeTool.h"
#include "support/FakeToolFolder.h"
#include "support/TemporaryHome.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QString fixtureText(const char *name)
{
    QFile file(fixturePath(QStringLiteral("machine/") + QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

TEST(MachineParsers, AvailableMemoryFromVMStat)
{
    const auto memory = SystemResourceMetrics::memory(fixtureText("vm_stat.txt"), 1ull << 30);
    // 16384 × (2000 purgeable + 3000 file-backed + 1000 free); the negative counter is ignored.
    EXPECT_DOUBLE_EQ(memory.availableGB, 0.091552734375);
    EXPECT_DOUBLE_EQ(memory.usedGB, 0.908447265625);

    // With 4096-byte pages, the 300002 pages below are 1228808192 bytes, more than the 1073741824
    // installed, so available is capped at 1 and used is 0 rather than negative.
    const QString header = QStringLiteral("Mach Virtual Memory Statistics: (page size of 4096 bytes)\n");
    // More available than installed: everything is available.
    EXPECT_EQ(SystemResourceMetrics::memory(header + QStringLiteral("Pages free: 300000.\nPages purgeable: 1.\n"
                                                                    "File-backed pages: 1.\n"),
                                            1ull << 30),
              (SystemResourceMetrics::Memory{0, 1}));
    // One missing counter, page size or installed size empties the whole result: a partial sum
    // would look like a real reading.
    EXPECT_EQ(SystemResourceMetrics::memory(header + QStringLiteral("Pages free: 1.\nPages purgeable: 1.\n"), 1ull << 30),
              SystemResourceMetrics::Memory{});
    EXPECT_EQ(SystemResourceMetrics::memory(fixtureText("vm_stat.txt"), 0), SystemResourceMetrics::Memory{});
    EXPECT_EQ(SystemResourceMetrics::memory(QStringLiteral("no page size\nPages free: 1.\n"), 1ull << 30),
              SystemResourceMetrics::Memory{});
    EXPECT_EQ(SystemResourceMetrics::memory(QString(), 1ull << 30), SystemResourceMetrics::Memory{});
}

TEST(MachineParsers, ProcessorSwapAndInstalledMemory)
{
    EXPECT_DOUBLE_EQ(SystemResourceMetrics::parseCPUPercent(QStringLiteral("CPU usage: 5.26% user, 10.52% sys, 84.21% idle")),
                     15.78);
    // 11 is 4 + 7: the malformed 1.2.3 is passed over, and the next two percentages are added.
    EXPECT_DOUBLE_EQ(SystemResourceMetrics::parseCPUPercent(QStringLiteral("CPU usage: 1.2.3% user, 4% sys, 7% idle")), 11);
    EXPECT_EQ(SystemResourceMetrics::parseCPUPercent(QString()), 0);
    EXPECT_EQ(SystemResourceMetrics::parseCPUPercent(QStringLiteral("CPU usage: 5% user")), 0);

    const QString swap = QStringLiteral("vm.swapusage: total = 2048.00M  used = 1024.50M  free = 1023.50M  (encrypted)");
    // The label selects the field and the suffix sets the scale: 2048.00M / 1024 is 2 gigabytes.
    EXPECT_DOUBLE_EQ(SystemResourceMetrics::parseSwapUsage(swap, QStringLiteral("total = ")), 2.0);
    EXPECT_DOUBLE_EQ(SystemResourceMetrics::parseSwapUsage(swap, QStringLiteral("used = ")), 1.00048828125);
    // K is divided by 1024 twice, so 1048576.00K gives 1, and a bare 7 already counts as
    // gigabytes. A line without the wanted label, or a unit without a number, gives 0.
    const std::pair<const char *, double> values[] = {
        {"used = 3.50G", 3.5}, {"used = 1048576.00K", 1.0}, {"used = 0.00M", 0}, {"used = 7", 7}, {"total = 1G", 0},
        {"used = M", 0},
    };
    for (const auto &[text, gigabytes] : values)
        EXPECT_DOUBLE_EQ(SystemResourceMetrics::parseSwapUsage(QString::fromLatin1(text), QStringLiteral("used = ")),
                         gigabytes)
            << text;

    // A trailing line break and a plus sign are accepted; 0 stands for unreadable.
    EXPECT_EQ(SystemResourceMetrics::parseMemorySize(QStringLiteral("17179869184\n")), 17179869184ull);
    EXPECT_EQ(SystemResourceMetrics::parseMemorySize(QStringLiteral("+1024")), 1024ull);
    for (const char *unreadable : {"", "16 GB", "-5", "sysctl: unknown oid"})
        EXPECT_EQ(SystemResourceMetrics::parseMemorySize(QString::fromLatin1(unreadable)), 0ull) << unreadable;
}

TEST(MachineParsers, ProcessMemoryFollowsProgramsAndTheirDescendants)
{
    const auto memory = SystemResourceMetrics::processMemory(fixtureText("ps-comm.txt"), fixtureText("ps-args.txt"));
    // LM Studio: its main executable and helpers inside the bundle, a helper by name, and the Node
    // worker it started. Gateway: Node on OpenClaw's entry script with its children, and a process
    // named openclaw-gateway. Node: every Node process, whatever it runs.
    EXPECT_EQ(memory, (SystemResourceMetrics::ProcessMemory{1131, 323, 468}));
}

TEST(MachineParsers, NodeEntryScript)
{
    // The script is the first word that is neither an option nor an option's value: 4096,
    // ./hook.js and tsx belong to the options before them, while --inspect takes none. With -e,
    // --eval or --print the code is inline, so a later y.js is only an argument and the answer is
    // empty.
    const std::pair<const char *, const char *> cases[] = {
        {"node --max-old-space-size 4096 /x/openclaw/dist/index.js gateway --port 1", "/x/openclaw/dist/index.js"},
        {"node -e require('x') y.js", ""},
        {"node --eval=1 y.js", ""},
        {"node --print 1", ""},
        {"node --require ./hook.js /srv/app.js", "/srv/app.js"},
        {"node --inspect --import tsx -- script.ts", "script.ts"},
        {"node --no-warnings", ""},
        {"node -- ", ""},
        {"node", ""},
        {"  node    openclaw  gateway", "openclaw"},
    };
    for (const auto &[arguments, script] : cases)
        EXPECT_EQ(SystemResourceMetrics::nodeEntryScript(QString::fromLatin1(arguments)), QLatin1String(script)) << arguments;
}

TEST(MachineParsers, BusiestProcessRows)
{
    struct Case
    {
        const char *line;
        std::optional<std::tuple<qint64, double, qint64, const char *>> row;
    };
    // RSS comes in KiB and is cut down to whole MiB, so 2048 gives 2 and 1023 gives 0; a negative
    // size becomes 0. A decimal comma is read like a point. The command is the rest of the line,
    // with runs of spaces reduced to one. The header, a row without a command and a pid that is
    // not a number give no row.
    const Case cases[] = {
        {"  PID  %CPU    RSS COMM", std::nullopt},
        {"  123  12,5   2048 /Applications/Some App.app/Contents/MacOS/Some  App",
         std::tuple{123, 12.5, 2, "/Applications/Some App.app/Contents/MacOS/Some App"}},
        {"7 0.0 1023 idle", std::tuple{7, 0.0, 0, "idle"}},
        {"8 1.0 -4096 odd", std::tuple{8, 1.0, 0, "odd"}},
        {"9 1.0 4096", std::nullopt},
        {"x 1.0 4096 name", std::nullopt},
    };
    for (const Case &row : cases) {
        const auto parsed = SystemResourceMetrics::processUsageRow(QString::fromLatin1(row.line));
        ASSERT_EQ(parsed.has_value(), row.row.has_value()) << row.line;
        if (!parsed)
            continue;
        const auto &[pid, cpu, megabytes, command] = *row.row;
        EXPECT_EQ(parsed->pid, pid);
        EXPECT_DOUBLE_EQ(parsed->cpuPercent, cpu);
        EXPECT_EQ(parsed->memoryMB, megabytes);
        EXPECT_EQ(parsed->command, QLatin1String(command));
    }
}

TEST(MachineUsage, TopProcessesKeepsTheBusiestAndNeverTheHeader)
{
    TemporaryHome home;
    FakeToolFolder tools;
    // The fake ps has to come first on the path before the engine runs it; otherwise the machine's
    // own processes would be listed.
    tools.putFirstOnPath();
    tools.tool(QStringLiteral("ps")).reply({.output = "  PID  %CPU    RSS COMM\n"
                                                      "  10   1.0   1024 a\n  11  50.5   2048 b\n  12   0.0   1024 c\n"
                                                      "  13  20.0   4096 d d\n  14   3.0   1024 e\n  15  99.9   1024 f\n"});
    const QList<ProcessUsageItem> rows = InstallerEngine().topProcesses(5);
    QList<qint64> pids;
    for (const ProcessUsageItem &row : rows)
        pids.append(row.pid);
    // Sorted by processor share: 99.9, 50.5, 20.0, 3.0, 1.0. The idle pid 12 falls to the limit of
    // 5.
    EXPECT_EQ(pids, (QList<qint64>{15, 11, 13, 14, 10}));
    EXPECT_EQ(rows.value(2).command, QStringLiteral("d d"));
    EXPECT_NE(rows.value(0).id, rows.value(1).id);
    EXPECT_EQ(tools.tool(QStringLiteral("ps")).calls().value(0).arguments,
              (QStringList{QStringLiteral("-Ao"), QStringLiteral("pid,pcpu,rss,comm")}));

    EXPECT_TRUE(InstallerEngine().topProcesses(0).isEmpty());
    EXPECT_TRUE(InstallerEngine().topProcesses(-3).isEmpty());
    EXPECT_EQ(tools.tool(QStringLiteral("ps")).calls().size(), 1) << "no limit, no command";
}

// A /proc tree of a few processes, as Linux lays it out.
class ProcTree
{
public:
    // Resident memory is the second field of statm and counts pages, so KiB are converted with
    // this machine's page size: 8192 KiB are 2048 pages of 4096 bytes. Sizes should be multiples
    // of the page size, or the division drops a remainder.
    void add(qint64 pid, const QByteArray &name, qint64 parent, qint64 rssKiB, const QByteArray &commandLine)
    {
        const QString directory = m_root.filePath(QString::number(pid));
        QDir().mkpath(directory);
        write(directory + QStringLiteral("/stat"),
              QByteArray::number(pid) + " (" + name + ") S " + QByteArray::number(parent) + " 1 1 0 -1 4194560 0 0");
        write(directory + QStringLiteral("/statm"),
              "9999 " + QByteArray::number(rssKiB * 1024 / ::sysconf(_SC_PAGESIZE)) + " 100 1 0 50 0\n");
        write(directory + QStringLiteral("/cmdline"), commandLine);
    }
    QString path() const { return m_root.path(); }

private:
    // ASSERT needs a function that returns void, and a failure leaves only this one: add() goes on
    // to the next file.
    static void write(const QString &path, const QByteArray &contents)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    QTemporaryDir m_root;
};

TEST(ProcReader, ReadsProgramsParentsAndMemory)
{
    using namespace Qt::StringLiterals;
    ProcTree tree;
    // The _ba literal carries its length, so the bytes after each \0 are kept, where a plain C
    // string would end at the first. An octal digit right after \0 would be read as part of the
    // escape.
    tree.add(1, "systemd", 0, 8192, "/sbin/init\0splash\0"_ba);
    tree.add(200, "lm-studio", 1, 10240, "/opt/LM Studio/lm-studio\0--no-sandbox\0"_ba);
    tree.add(201, "lm-studio", 200, 5120, "/opt/LM Studio/lm-studio\0--type=renderer\0"_ba);
    tree.add(202, "node", 200, 2048, "/home/me/.lmstudio/.internal/utils/node\0/home/me/.lmstudio/llmworker.js\0"_ba);
    // Node's main thread names the process; the gateway titles itself in its argument area.
    tree.add(300, "node-MainThread", 1, 102400, "openclaw-gateway\0"_ba);
    tree.add(301, "sh", 300, 1024, "/bin/sh\0-c\0true\0"_ba);
    tree.add(400, "x) (y", 300, 2048, QByteArray()); // a name with ") (" and no argument line
    tree.add(500, "node-MainThread", 1, 10240, "/usr/bin/node\0server.js\0"_ba);
    QDir().mkpath(tree.path() + QStringLiteral("/self"));
    QDir().mkpath(tree.path() + QStringLiteral("/600")); // vanished while being read

    const ProcessTable table = SystemResourceMetrics::readProcessTable(tree.path());
    // Eight of the ten entries count: self is not a number, and 600 has no files to read.
    ASSERT_EQ(table.size(), 8);
    QHash<qint64, ProcessEntry> byPid;
    for (const ProcessEntry &entry : table)
        byPid.insert(entry.pid, entry);
    // The command is the first argument from cmdline, so 300 appears under the title it gave
    // itself. For 400, which has no arguments, the name from stat is used; it ends at the last
    // closing parenthesis, and cutting at the first would also lose the parent.
    EXPECT_EQ(byPid[300].command, QStringLiteral("openclaw-gateway"));
    EXPECT_EQ(byPid[500].command, QStringLiteral("/usr/bin/node"));
    EXPECT_EQ(byPid[500].arguments, QStringLiteral("/usr/bin/node server.js"));
    EXPECT_EQ(byPid[400].command, QStringLiteral("x) (y"));
    EXPECT_EQ(byPid[400].parent, 300);
    EXPECT_EQ(byPid[202].rssKiB, 2048);
    EXPECT_EQ(byPid[200].owner, ::getuid());

    // LM Studio is 200, 201 and 202: 10 + 5 + 2 = 17 MiB. The gateway is 300 with its children 301
    // and 400: 100 + 1 + 2 = 103. Node is 202, 300 and 500: 2 + 100 + 10 = 112. Pids 202 and 300
    // count in two groups.
    EXPECT_EQ(SystemResourceMetrics::processMemory(table), (SystemResourceMetrics::ProcessMemory{17, 103, 112}));
}

TEST(ProcReader, ThisProcessInTheRealProc)
{
    const ProcessTable table = SystemResourceMetrics::readProcessTable(QStringLiteral("/proc"));
    const auto self = std::find_if(table.cbegin(), table.cend(),
                                   [](const ProcessEntry &entry) { return entry.pid == ::getpid(); });
    ASSERT_NE(self, table.cend());
    EXPECT_EQ(self->parent, ::getppid());
    EXPECT_EQ(self->owner, ::getuid());
    EXPECT_GT(self->rssKiB, 0);
    // The command may be the path as typed while applicationFilePath() is absolute, so only the
    // file names are compared.
    EXPECT_EQ(QFileInfo(self->command).fileName(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

TEST(ProcReader, MemoryAndProcessorFiles)
{
    // The file gives KiB, the result bytes. A value that is no number leaves its field empty
    // rather than 0.
    const auto info = SystemResourceMetrics::parseMemInfo(QStringLiteral(
        "MemTotal:       16314532 kB\nMemFree:  1 kB\nMemAvailable:    8157266 kB\nSwapTotal:       2097148 kB\n"
        "SwapFree:        1048574 kB\nSwapCached: 5 kB\n"));
    EXPECT_EQ(info.total, 16314532ull * 1024);
    EXPECT_EQ(info.available, 8157266ull * 1024);
    EXPECT_EQ(info.swapTotal, 2097148ull * 1024);
    EXPECT_EQ(info.swapFree, 1048574ull * 1024);
    EXPECT_EQ(SystemResourceMetrics::parseMemInfo(QStringLiteral("MemTotal: x kB\n")).total, std::nullopt);

    // Only the summed cpu line is read, not cpu0. Between the samples the total grows from 1000 to
    // 1200 and idle from 800 to 900, so 100 of 200 ticks were busy: 50 percent.
    const auto first = SystemResourceMetrics::parseCPUTimes(QStringLiteral("cpu  100 0 100 800 0 0 0 0 0 0\ncpu0 1 1 1 1\n"));
    const auto second = SystemResourceMetrics::parseCPUTimes(QStringLiteral("cpu  150 0 150 900 0 0 0 0 0 0\n"));
    ASSERT_TRUE(first && second);
    EXPECT_DOUBLE_EQ(SystemResourceMetrics::cpuPercent(*first, *second), 50.0);
    // Swapped samples make the counters run backwards, which gives 0 rather than a meaningless
    // share.
    EXPECT_EQ(SystemResourceMetrics::cpuPercent(*second, *first), 0);
    EXPECT_EQ(SystemResourceMetrics::parseCPUTimes(QStringLiteral("intr 1 2 3\n")), std::nullopt);
}

TEST(MachineUsage, ThisMachineIsSampled)
{
    // Real values change from run to run, so only ranges and relations are checked; on a machine
    // without swap both sides of the last one are 0.
    const SystemUsageSnapshot usage = InstallerEngine().getSystemUsage();
    EXPECT_GT(usage.memoryTotalGB, 0);
    EXPECT_GT(usage.memoryAvailableGB, 0);
    EXPECT_NEAR(usage.memoryUsedGB + usage.memoryAvailableGB, usage.memoryTotalGB, 1e-6);
    EXPECT_GE(usage.cpuPercent, 0);
    EXPECT_LE(usage.cpuPercent, 100);
    EXPECT_LE(usage.swapUsedGB, usage.swapTotalGB);
}

} // namespace

