// The command centre's two passes over everything a gateway command prints:
//
// Line cutting: 1 MB and 10 MB of ordinary command output handed to the streaming runner's line
// cutter in 64 KiB chunks, as its reader gets them. Each byte is searched once, so ten times the
// output should take at most twelve times as long.
//
// The log at its cap: 5,000 and 50,000 lines added to a log already holding its 500 entries, each
// redacted and each pushing out the oldest. Every line costs the same, so ten times the lines
// should take at most twelve times as long.
#include "ApplicationBenchmarkMain.h"
#include "commandcenter/CommandCenterViewModel.h"
#include "commandcenter/CommandOutputLines.h"
#include "support/CommandOutputSample.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype chunkSize = 64 * 1024;

void cutLines(benchmark::State &state)
{
    const QByteArray output = commandOutputSample(state.range(0)).toUtf8();
    qint64 lines = 0;
    for (auto _ : state) {
        CommandOutputLines splitter([&lines](const QString &line) { lines += line.size() > 0; });
        for (qsizetype at = 0; at < output.size(); at += chunkSize)
            splitter.append(output.sliced(at, std::min(chunkSize, output.size() - at)));
        splitter.finish();
    }
    benchmark::DoNotOptimize(lines);
    state.SetBytesProcessed(state.iterations() * output.size());
}

void addLogAtTheCap(benchmark::State &state)
{
    CommandCenterViewModel model;
    const QString line = QStringLiteral("[gateway] listening on ws://127.0.0.1:18789 (PID 4242) in 1830 ms");
    for (int i = 0; i < CommandCenterLog::capacity; ++i)
        model.addLog(CommandCenterLogEntry::LogLevel::Info, line);
    for (auto _ : state) {
        for (int64_t i = 0; i < state.range(0); ++i)
            model.addLog(CommandCenterLogEntry::LogLevel::Info, line);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(cutLines)->ArgName("bytes")->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(addLogAtTheCap)->ArgName("lines")->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarksInApplication(argc, argv);
}
