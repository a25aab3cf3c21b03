#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/AppBundle.h"
#include "platform/ChildProcess.h"
#include "platform/ChildReaper.h"
#include "platform/FileSystem.h"
#include "platform/OwnThreadPool.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "routedchat/RoutedChatService.h"
#include "shell/CursorBlinkTimeout.h"
#include "shell/DataFolderMove.h"
#include "shell/DiagnosticModes.h"
#include "shell/InstallerViewModel.h"
#include "shell/ObjectCount.h"
#include "shell/RendererChoice.h"
#include "shell/DiscussionTour.h"
#include "shell/ScreenTour.h"
#include "shell/SingleInstance.h"
#include "shell/StartBlockedPrompt.h"
#include "shell/TerminationRequests.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickControls2/QQuickStyle>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

Q_IMPORT_QML_PLUGIN(Quillmere_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Quillmere_ModelChoicePlugin)
Q_IMPORT_QML_PLUGIN(Quillmere_BoardPlugin)
Q_IMPORT_QML_PLUGIN(Quillmere_AgentsPlugin)
Q_IMPORT_QML_PLUGIN(Quillmere_ChannelsPlugin)
Q_IMPORT_QML_PLUGIN(Quillmere_CommandCenterPlugin)
Q_IMPORT_QML_PLUGIN(Quillmere_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Quillmere_DeveloperPlugin)
Q_IMPORT_QML_PLUGIN(Quillmere_InstallPlugin)
Q_IMPORT_QML_PLUGIN(Quillmere_HomePlugin)
Q_IMPORT_QML_PLUGIN(Quillmere_AutomationPlugin)

namespace {

// Whether the controls library's QML modules (whose templates every control and popup needs) have
// been loaded into the process, as its memory map tells on Linux: the first screen is drawn
// without them.
const char *controlsLibraryState()
{
#ifdef Q_OS_LINUX
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (maps.open(QIODevice::ReadOnly))
        return maps.readAll().contains("qtquicktemplates2plugin") ? "loaded" : "not-loaded";
#endif
    return "unknown";
}

// Opens the chat and gives its composer the keyboard once it shows and the window is the active one
// (where no window manager makes it so, the window asks the X server itself), then says so: only
// then does the cursor blink.
void openChatComposer(InstallerViewModel *state, QQuickWindow *window)
{
    state->core()->setScreen(InstallerViewModel::Screen::Chat);
    auto *poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window, poll] {
        QQuickItem *composer = nullptr;
        const std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("promptTextArea") && item->isVisible())
                composer = item;
            for (QQuickItem *child : item->childItems())
                look(child);
        };
        look(window->contentItem());
        if (!composer)
            return;
        window->requestActivate();
        composer->forceActiveFocus();
        if (!composer->hasActiveFocus() || !window->isActive())
            return;
        poll->deleteLater();
        std::printf("composer-focused\n");
        std::fflush(stdout);
    });
    poll->start(100);
}

// With QUILLMERE_BENCH_MARKS set, the launch benchmark (bench/launch-bench.sh) learns from standard
// output when the first frame is on screen and when the start-up has settled.
void reportBenchMarks(QQmlApplicationEngine &engine)
{
    if (!qEnvironmentVariableIsSet("QUILLMERE_BENCH_MARKS") || engine.rootObjects().isEmpty())
        return;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
        static bool reported = false;
        if (std::exchange(reported, true))
            return;
        std::printf("first-frame\n");
        std::fflush(stdout);
    });
    // The first screen is built after the first frame: the first frame that a built screen went
    // into shows it. With it comes the number of objects the window holds then, so that what the
    // first screen costs to build shows beside its time.
    if (QObject *screenArea = window->findChild<QObject *>(QStringLiteral("screenArea"))) {
        auto drawing = std::make_shared<bool>(false);
        QObject::connect(window, &QQuickWindow::afterAnimating, window, [screenArea, drawing] {
            if (screenArea->property("item").value<QObject *>())
                *drawing = true;
        });
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, drawing] {
            static bool reported = false;
            if (!*drawing || std::exchange(reported, true))
                return;
            std::printf("first-screen\nfirst-screen-objects %lld\nfirst-screen-controls %s\n",
                        static_cast<long long>(objectCount(window)), controlsLibraryState());
            std::fflush(stdout);
        });
    }
    auto *state = engine.singletonInstance<InstallerViewModel *>(
        qmlTypeId("Quillmere.Shell", 1, 0, "InstallerViewModel"));
    if (!state)
        return;
    // The history benchmark counts what the first start after an earlier build wrote once the
    // records, moved, are in.
    QObject::connect(state->core(), &ApplicationCore::recordsRestoredChanged, state, [state] {
        if (!state->core()->recordsRestored())
            return;
        std::printf("records-restored\n");
        std::fflush(stdout);
    });
    QObject::connect(state, &InstallerViewModel::bootstrapFinished, state, [state] {
        std::printf("start-up-finished %s\n", state->core()->screen() == InstallerViewModel::Screen::Home ? "home" : "other");
        std::fflush(stdout);
    });
    // The idle benchmark (bench/idle-bench.sh) asks for the chat with the keyboard in its composer.
    QObject::connect(state, &InstallerViewModel::bootstrapFinished, window, [state, window] {
        if (qEnvironmentVariable("QUILLMERE_BENCH_SCREEN") == QLatin1String("chat-composer"))
            openChatComposer(state, window);
    });
    // The window's turn benchmark (bench/window-turn-bench.sh) types a message and sends it with
    // Ctrl+Return as a user does; it learns here when the turn began and when it ended, and what the
    // last message of the transcript then is (the reply, or an error).
    ChatController *chat = state->chat();
    QObject::connect(chat, &ChatController::chatIsSendingChanged, chat, [chat] {
        static bool sending = false;
        if (std::exchange(sending, chat->chatIsSending()) == sending)
            return;
        if (sending) {
            std::printf("chat-turn-started\n");
        } else {
            const QList<ChatMessage> messages = chat->chatMessages();
            const ChatMessage last = messages.isEmpty() ? ChatMessage() : messages.constLast();
            // On one line: the role, then the text's start, encoded.
            std::printf("chat-turn-finished %s %s\n", last.role.isEmpty() ? "none" : qPrintable(last.role),
                        QUrl::toPercentEncoding(last.text.left(200)).constData());
        }
        std::fflush(stdout);
    });
}

void printDataFolderMove(const QStringList &lines)
{
    for (const QString &line : lines)
        std::fprintf(stderr, "%s\n", qPrintable(line));
}

// Before anything reads the data folder, what an earlier build kept in the macOS folder moves into
// it once, only while this start holds the data folder's lock, so no other start of this build
// reads or writes there meanwhile. An earlier build that still runs is a first instance like any
// other: its window is raised and this start leaves (false); one that does not answer, or runs
// on another machine, is said and the user may start anyway, with the earlier folder left as it is.
// A move that takes a while is said in a window; quitting it stops the move and this start leaves.
bool moveEarlierDataFolder(SingleInstance &instance)
{
    const QString home = platform::Paths::home();
    const QString earlier = platform::Paths::earlierDataFolder(home);
    // Where the two names reach one folder (a link), the lock this start holds is that folder's.
    if (!DataFolderMove::isPending(earlier, platform::Paths::applicationSupport()))
        return true;
    if (!instance.holdsLock()) {
        std::fprintf(stderr, "%s is left where it is for now: this start holds no lock on %s.\n", qPrintable(earlier),
                     qPrintable(platform::Paths::applicationSupport()));
        return true;
    }
    DataFolderMove::Outcome moved = moveDataFolderInView(earlier, platform::Paths::applicationSupport(), home, instance);
    printDataFolderMove(moved.log);
    if (moved.stopped)
        return false;
    if (!moved.earlierHeld)
        return true;
    SingleInstance earlierInstance(earlier);
    switch (const SingleInstance::Claim claim = earlierInstance.claim()) {
    case SingleInstance::Claim::Claimed:
        break; // it has ended meanwhile
    case SingleInstance::Claim::RaisedFirst:
        return false;
    case SingleInstance::Claim::FirstSilent:
    case SingleInstance::Claim::HeldElsewhere:
        return askToStartAnyway(
            StartBlockedText::forClaim(claim, earlierInstance.holderMachine(), earlierInstance.holderRenewedAt()));
    }
    // Its lock given back, the move takes it itself.
    earlierInstance.release();
    moved = moveDataFolderInView(earlier, platform::Paths::applicationSupport(), home, instance);
    printDataFolderMove(moved.log);
    return !moved.stopped;
}

// How long the end of the program waits for the workers once the event loop has ended: enough for
// a tool's command asked to end (and killed a second later) to let its worker go, on a busy machine.
constexpr std::chrono::milliseconds workersAtQuit{3000};

// At quit the tool's commands that workers wait for end with their whole groups, and none starts
// any more, so that no worker holds the exit for the minute a slow status can take. While OpenClaw's
// maintenance runs (an update, a repair) its commands are left to finish by themselves: ending an
// install halfway could leave the tool broken.
void endCommandsAtQuit()
{
    if (!OpenClawRuntimeMaintenance::lock().isHeld())
        platform::ChildProcess::stopCollectedChildrenForQuit();
}

// What OpenClaw's commands started in sessions of their own and left to us: ended last, once the
// commands themselves are, within what is left of the quit's few seconds. Maintenance's are left
// to finish, as its commands are.
constexpr std::chrono::milliseconds orphansAtQuit{1500};

void endOrphansAtQuit()
{
    if (!OpenClawRuntimeMaintenance::lock().isHeld())
        platform::ChildReaper::endOrphansAtQuit(orphansAtQuit);
}

// Whether every worker of the application's pools has finished within the bound.
bool workersFinished()
{
    const auto started = std::chrono::steady_clock::now();
    if (!QThreadPool::globalInstance()->waitForDone(int(workersAtQuit.count())))
        return false;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    return platform::waitForOwnThreadPools(std::max(workersAtQuit - spent, std::chrono::milliseconds(0)));
}

// A worker still busy past the bound (a pause between two attempts, a network read) is not waited
// for: what the records store was asked to write is written, the data folder's lock is given back,
// and the process ends where it stands. The worker's answer would have had no window to go to.
[[noreturn]] void leaveWithoutTheWorkers(SingleInstance &instance, int status)
{
    endOrphansAtQuit();
    if (platform::Preferences *preferences = platform::Preferences::standardIfMade())
        preferences->sync();
    instance.release();
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

int main(int argc, char *argv[])
{
    // The diagnostic switches answer before any application object exists: no display, no preference.
    if (const std::optional<int> code = DiagnosticModes::run(argc, argv))
        return *code;
    // The preview's web engine shares its graphics context with the window's, which must be said
    // before the application exists. The engine itself loads with the preview's page when that
    // first opens: linking and starting it here made every window wait for it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    // What our commands start in sessions of their own and leave behind comes to us, to be reaped
    // and ended at quit, rather than to init.
    platform::ChildReaper::adoptOrphans();
    QGuiApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("quillmere.app"));
    QGuiApplication::setApplicationName(QStringLiteral("Quillmere"));
    // The desktop entry's name (the application id), by which docks and Wayland compositors match
    // the window to its entry and icon; the window's own icon is the mark the bundle carries.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLMERE_APPLICATION_ID));
    QGuiApplication::setWindowIcon(QIcon(platform::AppBundle::resourcesDirectory() + QStringLiteral("/quillmere-logo.png")));
    // Before any window: where the processor draws OpenGL, the software renderer repaints only what
    // changed. The benchmarks read what was chosen.
    const QString renderer = RendererChoice::apply();
    if (qEnvironmentVariableIsSet("QUILLMERE_BENCH_MARKS")) {
        std::printf("%s\n", qPrintable(renderer));
        std::fflush(stdout);
    }
    // Qt keeps the compiled QML (code the program runs) and the web preview's caches in the
    // application's cache folder, which it would make as the umask says: it is the program's own,
    // and private, made before any QML is compiled.
    platform::FileSystem::makeOwnerOnlyDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    // A second start only raises the first one's window: two would overwrite each other's records.
    // A start that cannot ask the holder for its window says why rather than leave without one.
    SingleInstance instance(platform::Paths::applicationSupport());
    switch (const SingleInstance::Claim claim = instance.claim()) {
    case SingleInstance::Claim::Claimed:
        break;
    case SingleInstance::Claim::RaisedFirst:
        return 0;
    case SingleInstance::Claim::FirstSilent:
    case SingleInstance::Claim::HeldElsewhere:
        if (!askToStartAnyway(StartBlockedText::forClaim(claim, instance.holderMachine(), instance.holderRenewedAt())))
            return 0;
        instance.claimAnyway();
        break;
    }
    if (!moveEarlierDataFolder(instance))
        return 0;
    // A routed turn's request files outlive a run that ended before it could remove them: this
    // start removes them, off the window's way.
    QThreadPool::globalInstance()->start([] { RoutedChatService::removeRequestFilesLeftBehind(); });
    const TerminationRequests terminationRequests;
#ifndef Q_OS_MACOS
    // A window left with the keyboard in a text field draws nothing once its cursor rests, as the
    // Linux desktops' own fields do after ten seconds; on macOS a cursor blinks on, as the system's.
    const CursorBlinkTimeout cursorBlinkTimeout;
#endif
    // Before anything else is told of the quit (the conversation store's flush), so that the
    // commands end while the last records are written.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, endCommandsAtQuit);
    // Our own components draw every control; the Basic style is the neutral base on all systems.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(engine.get(), &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/Main.qml")));
    reportBenchMarks(*engine);
    if (auto *window = engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst())) {
        QObject::connect(&instance, &SingleInstance::raiseRequested, window, [window] {
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
            window->show();
            window->raise();
            window->requestActivate();
            if (qEnvironmentVariableIsSet("QUILLMERE_BENCH_MARKS")) {
                std::printf("raised\n");
                std::fflush(stdout);
            }
        });
        if (const int discussions = DiscussionTour::wanted(); discussions > 0) {
            auto *state = engine->singletonInstance<InstallerViewModel *>(
                qmlTypeId("Quillmere.Shell", 1, 0, "InstallerViewModel"));
            (new DiscussionTour(window, state, discussions))->start();
        }
        if (ScreenTour::wanted()) {
            auto *state = engine->singletonInstance<InstallerViewModel *>(
                qmlTypeId("Quillmere.Shell", 1, 0, "InstallerViewModel"));
            (new ScreenTour(window, state))->start();
        }
    }
    const int status = QGuiApplication::exec();
    // The window and its state go first, writing their last records, then the workers that may
    // still write one (a few seconds at most: a worker still inside a tool's command is left, its
    // records written); the records are closed while the application, its threads and the database
    // driver exist, and only then is the lock given back (with `instance`).
    engine.reset();
    if (!workersFinished())
        leaveWithoutTheWorkers(instance, status);
    endOrphansAtQuit();
    platform::Preferences::closeStandard();
    return status;
}
