// What processor and how much memory this machine has, for the local-model ranking.
#include "engine/InstallerEngine.h"

#include "engine/SystemResourceMetrics.h"

#include <cmath>

HardwareProfile InstallerEngine::hardwareProfile(const QString &brand, quint64 memoryBytes, std::optional<bool> arm64)
{
    HardwareProfile profile;
    const QString trimmed = brand.trimmed();
    profile.chip = trimmed.isEmpty() ? QStringLiteral("Apple Silicon") : trimmed;
    const double gib = double(memoryBytes) / (1024.0 * 1024.0 * 1024.0);
    profile.memoryGB = std::max(1, int(std::round(gib)));
    // The architecture decides (an Intel "Core m3" names no Apple chip); the brand is the fallback
    // when the system does not say, and an empty brand is what Apple silicon reports.
    profile.isAppleSilicon = arm64.value_or(false) || profile.chip.toLower().contains(QLatin1String("apple"));
    return profile;
}

HardwareProfile InstallerEngine::detectHardware() const
{
#if defined(Q_OS_MACOS)
    const QString brand = runShell(QStringLiteral("sysctl -n machdep.cpu.brand_string 2>/dev/null || true")).output;
    const quint64 bytes = SystemResourceMetrics::parseMemorySize(runShell(QStringLiteral("sysctl -n hw.memsize")).output);
    // 1 on Apple silicon, also for a process translated by Rosetta.
    const ShellResult arm64 = runShell(QStringLiteral("sysctl -n hw.optional.arm64 2>/dev/null"));
    std::optional<bool> isArm64;
    if (arm64.exitCode == 0 && (arm64.output == QLatin1String("1") || arm64.output == QLatin1String("0")))
        isArm64 = arm64.output == QLatin1String("1");
    return hardwareProfile(brand, bytes, isArm64);
#else
    QString brand;
    const QString cpuinfo = QString::fromUtf8(SystemResourceMetrics::readProcFile(QStringLiteral("/proc/cpuinfo")));
    for (const QString &line : cpuinfo.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("model name"))) {
            brand = line.section(QLatin1Char(':'), 1).trimmed();
            break;
        }
    }
    const auto memory = SystemResourceMetrics::parseMemInfo(
        QString::fromUtf8(SystemResourceMetrics::readProcFile(QStringLiteral("/proc/meminfo"))));
    // LM Studio runs on x86-64 and arm64 Linux alike: the processor requirement is met here.
    return hardwareProfile(brand, memory.total.value_or(0), true);
#endif
}
