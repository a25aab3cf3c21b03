#pragma once

#include "modelchoice/ModelsController.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

// The features above the model choice (the chat, the developer workspace, the control centre) as
// a test of the model choice alone sees them: what it tells them is recorded, not delivered, and
// the control centre's refresh reads nothing and answers at once. Make it before the world whose
// table it fills, so that it outlives it.
struct ModelChoiceNeighbours
{
    ModelsController::Dependencies table()
    {
        ModelsController::Dependencies table;
        table.setChatStatus = [this](const QString &status) { chatStatus = status; };
        table.appendChatSystemMessageOnce = [this](const QString &text) { chatNotices.append(text); };
        table.postApplicationMessage = [this](const ModelsController::ApplicationMessage &message) {
            (message.developer ? developerMessages : chatMessages).append(message);
        };
        table.refreshControlCenter = [this](std::function<void()> then) {
            ++controlCenterRefreshes;
            if (then)
                then();
        };
        table.selectedControlModel = [this] { return selectedControlModel; };
        return table;
    }

    // Everything that reached the chat's selected conversation, in either way.
    qsizetype chatPosts() const { return chatNotices.size() + chatMessages.size(); }

    QString chatStatus;       // the chat's status line as last set
    QStringList chatNotices;  // the notices posted once into the chat's conversation
    QList<ModelsController::ApplicationMessage> chatMessages;
    QList<ModelsController::ApplicationMessage> developerMessages;
    int controlCenterRefreshes = 0;
    QString selectedControlModel; // what the control centre's picker shows
};
