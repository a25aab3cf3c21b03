#pragma once

#include "chat/ChatController.h"
#include "modelchoice/ModelChoiceWorld.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <optional>
#include <utility>

// The chat and what it stands on, made alone as the root makes them: the model choice, whose status
// line and notices go to the chat as the root lets them, and the chat with the table a test fills
// and no developer workspace. Unless the test fills the table, the usage a turn reports is kept in
// `usage` instead of reaching Home. Make it inside a ControllerFixture, whose home and preferences
// it reads.
struct ChatWorld
{
    // One report of a turn's tokens, as the chat gives it to Home.
    struct Usage
    {
        QString model;
        std::optional<qint64> input, output, total;
    };

    explicit ChatWorld(ChatController::Dependencies chatTable = {})
        : modelChoice(modelsTable())
        , chat(modelChoice.core, modelChoice.models, modelChoice.localModels, noDeveloperWorkspace(),
               filledChatTable(std::move(chatTable)))
    {
        // As many workers as the root gives the pool, so that on a small machine a turn waiting
        // for its process queues no other wait behind it.
        QThreadPool *workers = QThreadPool::globalInstance();
        workers->setMaxThreadCount(std::max(workers->maxThreadCount(), 8));
    }
    ChatWorld(const ChatWorld &) = delete;
    ChatWorld &operator=(const ChatWorld &) = delete;

    // The model choice reaches the chat built on it for its status line and its notices.
    ModelsController::Dependencies modelsTable()
    {
        ModelsController::Dependencies table;
        table.setChatStatus = [this](const QString &status) { chat.setChatStatus(status); };
        table.appendChatSystemMessageOnce = [this](const QString &text) { chat.appendChatSystemMessageOnce(text); };
        return table;
    }

    // Every turn reads the workspace's project folder and name, which only a developer request
    // uses; a test about the developer workspace makes a DeveloperController on the chat, which
    // hands the chat its own table.
    static ChatDeveloperWorkspace noDeveloperWorkspace()
    {
        ChatDeveloperWorkspace workspace;
        workspace.projectPath = [] { return QString(); };
        workspace.projectName = [] { return QString(); };
        return workspace;
    }

    ChatController::Dependencies filledChatTable(ChatController::Dependencies table)
    {
        if (!table.recordModelUsage)
            table.recordModelUsage = [this](const QString &model, std::optional<qint64> input, std::optional<qint64> output,
                                            std::optional<qint64> total) { usage.append({model, input, output, total}); };
        return table;
    }

    ApplicationCore &core() { return modelChoice.core; }
    ModelsController &models() { return modelChoice.models; }
    LocalModelsController &localModels() { return modelChoice.localModels; }

    ModelChoiceWorld modelChoice;
    QList<Usage> usage;
    ChatController chat;
};
