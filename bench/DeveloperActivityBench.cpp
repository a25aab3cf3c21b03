// The developer activity's transcript loop: folding 1,000 and 10,000 appended lines into the steps
// (ten times the lines should take about ten times as long), and 50 MB appended to the transcript
// at once while a 16 ms timer runs on the main thread, as the window's redraw would: the reads and
// the fold run on workers, so the timer is never late by more than about 100 ms (reported as
// "late ms", the worst lateness of any tick).
#include "ApplicationBenchmarkMain.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/TemporaryHome.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

namespace {

// Adds whole lines until each limit given is met, so a byte limit is overshot by less than one
// line. A limit of 0 is off, and with both at 0 the result is empty.
QByteArray developerActivityLines(qint64 count, qint64 bytes = 0)
{
    QByteArray text;
    for (qint64 line = 0; (count > 0 && line < count) || (bytes > 0 && text.size() < bytes); ++line) {
        const QByteArray id = "call_" + QByteArray::number(line / 2);
        text += line % 2 == 0
                    ? R"({"type":"message","message":{"role":"assistant","timestamp":1797096919572,"content":[{"type":"text","text":"Next I will check the styles of the page and run the tests once more."},{"type":"toolCall","id":")"
                          + id + R"(","name":"read","arguments":{"path":"/Users/me/shop/src/components/Header.jsx"}}]}})" "\n"
                    : R"({"type":"message","message":{"role":"toolResult","toolCallId":")" + id + R"(","isError":false}})" "\n";
    }
    return text;
}

void foldAppendedLines(benchmark::State &state)
{
    const QByteArray bytes = developerActivityLines(state.range(0));
    for (auto _ : state) {
        DeveloperActivityTranscript::LineSplitter splitter;
        QList<DeveloperActivityEvent> events;
        for (const QString &line : splitter.take(bytes))
            events = DeveloperActivityParser::applying(line, events, QStringLiteral("/Users/me/shop"));
        benchmark::DoNotOptimize(events);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void burstWhileTheWindowDraws(benchmark::State &state)
{
    platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    TemporaryHome home;
    CleanOpenClawEnvironment environment;
    const QByteArray burst = developerActivityLines(0, 50 * 1000 * 1000);
    double worstLateness = 0;
    for (auto _ : state) {
        InstallerViewModel model;
        model.core()->setOpenclawInstalledVersion(QStringLiteral("Checking...")); // the transcript file
        const QString transcript = home.filePath(QStringLiteral(".openclaw/agents/main/sessions/bench.jsonl"));
        QDir().mkpath(QFileInfo(transcript).path());
        QFile(transcript).open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QUuid request = QUuid::createUuid();
        model.chat()->activeChatRequestID = request;
        model.developer()->beginDeveloperActivity(request, QStringLiteral("QM Stub"), 840);
        model.developer()->startDeveloperActivityMonitor(QStringLiteral("bench"), request);

        QFile file(transcript);
        file.open(QIODevice::Append);
        // The extra line is a lone call, renamed from call_0, which the burst already uses, to an
        // id found nowhere else. Once it is the last event, the wait loop below knows that the
        // burst before it has been folded.
        file.write(burst + developerActivityLines(1).replace("call_0", "call_last"));
        file.close();

        // Started after the write, so the main thread's time spent writing the burst does not
        // count as lateness.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer frame;
        frame.setTimerType(Qt::PreciseTimer);
        QObject::connect(&frame, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            // Lateness is the gap since the previous tick less the 16 ms period: ticks at 32 and
            // 150 ms are 118 ms apart, so 102 ms late. An early tick gives a negative value and
            // leaves the maximum alone.
            worstLateness = std::max(worstLateness, double(now - last - 16));
            last = now;
        });
        frame.start(16);
        // The empty test comes first because constLast() needs an element. Ticks are delivered
        // only inside processEvents, so work that holds the main thread there shows up as a late
        // tick.
        while (model.developer()->developerActivityEvents().isEmpty()
               || model.developer()->developerActivityEvents().constLast().id != QStringLiteral("call_last"))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        frame.stop();
        model.developer()->finishDeveloperActivity();
        // Tasks left in the global pool end before the model goes out of scope.
        QThreadPool::globalInstance()->waitForDone();
    }
    state.counters["late ms"] = worstLateness;
}

} // namespace

BENCHMARK(foldAppendedLines)->ArgName("lines")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
// The time of the single iteration includes the set-up and the write, so the lateness has to be
// read from the counter.
BENCHMARK(burstWhileTheWindowDraws)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarksInApplication(argc, argv);
}
