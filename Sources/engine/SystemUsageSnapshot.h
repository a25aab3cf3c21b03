#pragma once

#include <optional>

#include <QtCore/QString>
#include <QtCore/QUuid>

// How busy the machine is: processor, memory and swap, and what LM Studio, the OpenClaw gateway
// and Node hold in memory. Sizes in GiB (2^30 bytes) and MiB; never below 0.
struct SystemUsageSnapshot
{
    double cpuPercent = 0;
    double memoryUsedGB = 0;
    double memoryAvailableGB = 0;
    double memoryTotalGB = 0;
    double swapUsedGB = 0;
    double swapTotalGB = 0;
    qint64 lmStudioMemoryMB = 0;
    qint64 openclawMemoryMB = 0;
    qint64 nodeMemoryMB = 0;

    friend bool operator==(const SystemUsageSnapshot &, const SystemUsageSnapshot &) = default;
};

// One row of the busiest processes. `id` is new for every row built and only tells rows apart in
// lists.
struct ProcessUsageItem
{
    QUuid id = QUuid::createUuid();
    qint64 pid = 0;
    double cpuPercent = 0;
    qint64 memoryMB = 0;
    QString command;
    // When the process started, read as the row was sampled (ProcessIdentity's form); none when
    // the system did not say. With `command` it tells this process from a later one given its pid.
    std::optional<qint64> startTime;
};
