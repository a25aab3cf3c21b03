#pragma once

#include <QtCore/QUrl>

#include <chrono>

// Where LM Studio's loopback server listens and how long the engine waits for LM Studio. One
// value for the whole process; tests point the address at a fake server and shorten the waits.
struct LMStudioSettings
{
    QUrl serverAddress = QUrl(QStringLiteral("http://127.0.0.1:1234"));
    std::chrono::milliseconds loadRequestLimit = std::chrono::seconds(180);
    std::chrono::milliseconds readinessRequestLimit = std::chrono::seconds(10);
    // `lms ls` and `lms ps` run inside snapshot capture and start-up: a hung tool reads as nothing.
    int listingSeconds = 30;
    // A command-line load can take as long as an HTTP one.
    int loadSeconds = 180;
    // Unloading, server start and stop, runtime listing and selection.
    int controlSeconds = 120;
    // Downloading runtime updates.
    int runtimeUpdateSeconds = 900;
    // How long the worker reset lets LM Studio settle after stopping and after starting its server.
    std::chrono::milliseconds settlePause = std::chrono::seconds(1);

    static LMStudioSettings current();
    // Tests only: replaces the settings until reset() (or the next replace).
    static void replace(const LMStudioSettings &settings);
    static void reset();
};
