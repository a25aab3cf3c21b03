#pragma once

#include <QtCore/QObject>
#include <QtCore/QThreadPool>

#include <memory>

class RoutedChatViewModel;

namespace viewtest {

class RoutedGalleryService;

// Routed conversations in the states the Routed Chat gallery pages and view checks show, each over
// a scripted router (nothing runs outside) and the harness's in-memory preferences. Registered for
// the pages as the singleton RoutedChatStates of the module Quillmere.ViewTest.
class RoutedChatGalleryStates : public QObject
{
    Q_OBJECT

public:
    explicit RoutedChatGalleryStates(QObject *parent = nullptr);
    ~RoutedChatGalleryStates() override;

    static void registerForPages();

    // A routed conversation:
    //   "notReady"  the router not set up, nothing listed;
    //   "settingUp" its setup running, with its progress text;
    //   "ready"     a ready router and three listed models; "readyGPT6" with the GPT-6 models too;
    //   "turns"     ready, with turns waiting, answered (short, 30 lines, 1,601 characters, another
    //               model) and failed;
    //   "pending"   ready, a send choosing its model (held until the states go);
    //   "preview"   ready, a draft with its route preview under the editor.
    // The screen's three stored choices first become `choices`: "none", "sample" (the three listed
    // models) or "gpt6", so that a screen made afterwards reads them.
    Q_INVOKABLE RoutedChatViewModel *chat(const QString &scenario, const QString &choices);
    // A ready conversation of `count` answered turns.
    Q_INVOKABLE RoutedChatViewModel *longConversation(int count);

private:
    RoutedChatViewModel *make(bool withGPT6);
    static void choose(const QString &economical, const QString &reasoning, const QString &coding);

    std::shared_ptr<RoutedGalleryService> m_service;
    QThreadPool m_workers;
};

} // namespace viewtest
