#pragma once

#include "channels/ChannelsController.h"
#include "core/ApplicationCore.h"
#include "recovery/RecoveryService.h"

#include <QtCore/QDir>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <memory>

// The channels and what they stand on, made alone as the root makes them: the core, whose gateway
// restarts and runtime snapshot their actions ask for, and the channels. Make it inside a
// ControllerFixture, whose home and preferences it reads.
struct ChannelsWorld
{
    ChannelsWorld()
    {
        // As many workers as the root gives the pool: an action, the inventory it starts and the
        // runtime snapshot after it wait side by side.
        QThreadPool *workers = QThreadPool::globalInstance();
        workers->setMaxThreadCount(std::max(workers->maxThreadCount(), 8));
    }
    ChannelsWorld(const ChannelsWorld &) = delete;
    ChannelsWorld &operator=(const ChannelsWorld &) = delete;

    // Recovery snapshots of the temporary home.
    ApplicationCore core{std::make_shared<RecoveryService>(QDir::homePath())};
    ChannelsController channels{core};
};
