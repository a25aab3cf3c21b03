#include "shell/harness/ChatGalleryStates.h"

#include "shell/InstallerViewModel.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtQml/QQmlEngine>

#include <algorithm>

namespace viewtest {

void ChatGalleryStates::registerForPages()
{
    static const bool registered = [] {
        qmlRegisterSingletonType<ChatGalleryStates>("Quillmere.ViewTest", 1, 0, "ChatStates",
                                                    [](QQmlEngine *, QJSEngine *) -> QObject * { return new ChatGalleryStates; });
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

// A small picture to attach, drawn afresh in a folder of this process's own, so that the checks of
// both appearances running side by side never read each other's half-written file.
QString chatGalleryPicture()
{
    static const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gallery-terminal.png"));
    QImage image(480, 270, QImage::Format_RGB32);
    image.fill(QColor(0x1d, 0x2b, 0x3a));
    QPainter painter(&image);
    painter.setPen(QColor(0x7f, 0xd1, 0x8b));
    painter.drawText(QRect(20, 20, 440, 230), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("$ openclaw gateway status\nGateway: running on 127.0.0.1:18789"));
    painter.end();
    image.save(path);
    return path;
}

} // namespace

void ChatGalleryStates::showConversation(InstallerViewModel *shown)
{
    InstallerViewModel &state = *shown;
    ChatMessage question = ChatMessage::make(QStringLiteral("user"), QStringLiteral("Why does the gateway stop after a restart?"),
                                             std::nullopt, std::nullopt, chatGalleryPicture());
    const ChatMessage reply = ChatMessage::make(
        QStringLiteral("assistant"),
        QStringLiteral("### What happened\n\nThe gateway **stopped** because its port was *still held* by the old process.\n\n"
                       "1. Run `openclaw gateway stop`\n2. Wait a moment\n3. Start it again\n\n"
                       "```\nopenclaw gateway start\n```\n\nSee [the gateway guide](https://docs.openclaw.ai/gateway). "
                       "A picture it named stays text: ![diagram](http://127.0.0.1:9/diagram.png)"),
        QStringLiteral("8.4s · 1,204 tokens · openrouter/openai/gpt-5.4-mini"), QStringLiteral("openrouter/openai/gpt-5.4-mini"));
    ChatMessage pinned = ChatMessage::make(QStringLiteral("user"), QStringLiteral("Always keep the gateway on port 18789."));
    pinned.pinned = true;
    const ChatMessage tool = ChatMessage::make(QStringLiteral("assistant"),
                                               QStringLiteral("Ran the shell command `lsof -i :18789`: the port is free now."),
                                               QStringLiteral("2.1s · 312 tokens"), QStringLiteral("openrouter/openai/gpt-5.4-mini"));
    const ChatMessage failure = ChatMessage::make(QStringLiteral("error"),
                                                  QStringLiteral("Error: LLM request timed out after 120s (code=124)"),
                                                  std::nullopt, QStringLiteral("openrouter/openai/gpt-5.4-mini"));
    const ChatMessage thanks = ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("Glad that worked."),
                                                 QStringLiteral("1.2s · 40 tokens"), QStringLiteral("openrouter/openai/gpt-5.4-mini"));
    state.chat()->setChatIsSending(false);
    state.chat()->setChatMessages({question, reply, pinned, thanks, tool, failure});
}

void ChatGalleryStates::showProjectMemory(InstallerViewModel *shown)
{
    InstallerViewModel &state = *shown;
    showConversation(shown);
    // Each appearance shows the page afresh in the same state object: one project serves both.
    const QString title = QStringLiteral("Home server");
    const auto named = [&state, &title] {
        return std::find_if(state.chat()->chatProjects().cbegin(), state.chat()->chatProjects().cend(),
                            [&title](const ChatProject &project) { return project.title == title; });
    };
    if (named() == state.chat()->chatProjects().cend()) {
        state.chat()->newChatProject();
        QList<ChatProject> projects = state.chat()->chatProjects();
        projects.last().title = title;
        state.chat()->setChatProjects(projects);
    }
    ChatProject project = *named();
    project.brief = QStringLiteral("Keep the gateway running on the Mac mini in the hall; prefer local models.");
    QList<ChatProject> projects = state.chat()->chatProjects();
    projects[named() - state.chat()->chatProjects().cbegin()] = project;
    state.chat()->setChatProjects(projects);
    state.chat()->moveChatSession(state.chat()->activeChatSessionID(), project.id);
    ChatController::ProjectMemories memories = state.chat()->chatProjectMemories();
    memories.insert(project.id, {QStringLiteral("The gateway listens on 127.0.0.1:18789."),
                                 QStringLiteral("LM Studio runs qwen/qwen3-8b for quick answers.")});
    state.chat()->setChatProjectMemories(memories);
}

} // namespace viewtest
