// The Telegram chats known on this Mac, read from a received-messages log of 10 MB and 100 MB (the
// log only grows; every channel inventory and test message reads it). Ten times the log should
// cost at most twelve times the time.
#include "channels/TelegramDestinations.h"
#include "support/TemporaryHome.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Lines like OpenClaw's, about 300 bytes each, over a thousand chats.
QByteArray receivedMessages(qint64 bytes)
{
    QByteArray log;
    log.reserve(bytes + 512);
    for (int line = 0; log.size() < bytes; ++line) {
        const int chat = line % 1000;
        log += R"({"node":{"id":")" + QByteArray::number(line) + R"(","sourceMessage":{"message_id":)"
               + QByteArray::number(line) + R"(,"date":1765500000,"text":"Hello there, this is message number )"
               + QByteArray::number(line) + R"(","chat":{"id":)" + QByteArray::number(100000 + chat)
               + R"(,"type":"private","first_name":"Person","last_name":")" + QByteArray::number(chat)
               + R"(","username":"person_)" + QByteArray::number(chat) + R"("}}}})" + "\n";
    }
    return log;
}

void knownTelegramDestinations(benchmark::State &run)
{
    TemporaryHome state;
    state.write(QStringLiteral("agents/main/sessions/sessions.json.telegram-messages.json"),
                receivedMessages(run.range(0) << 20));
    for (auto _ : run) {
        const QList<CronDeliveryDestination> found = TelegramDestinations::knownTelegramDestinations(state.path());
        if (found.size() != 1000)
            run.SkipWithError("not every chat was found");
        benchmark::DoNotOptimize(found);
    }
    run.SetComplexityN(run.range(0));
}

} // namespace

BENCHMARK(knownTelegramDestinations)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
