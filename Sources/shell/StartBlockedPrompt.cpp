/*
 * Words the notice for a start that cannot open its window yet, and shows it in a small QML window
 * while the application's event loop runs. Both public functions load that window through one
 * helper, which passes the text in as initial properties. One then waits for the user's answer;
 * the other waits for a worker thread that moves the data folder, and builds the window only if
 * the move is slow. Both run QGuiApplication::exec() themselves, so the application object must
 * exist before they are called.
 */
#include "shell/StartBlockedPrompt.h"

#include <QtCore/QLocale>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// The window saying `text`, or none where no window can be made: the text then goes where a
// terminal shows it. `mark` is the line the launch benchmark and the tests wait for.
QQuickWindow *startBlockedWindow(QQmlApplicationEngine &engine, const StartBlockedText &text, const char *mark)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Set before load(), because the engine applies them while it creates the root object.
    engine.setInitialProperties({{QStringLiteral("heading"), text.heading},
                                 {QStringLiteral("message"), text.message},
                                 {QStringLiteral("canStartAnyway"), text.canStartAnyway},
                                 {QStringLiteral("busy"), text.busy}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/StartBlockedWindow.qml")));
    // The list is empty when the QML failed to load, and the cast gives null when the root is no
    // window; both end in the stderr text.
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(text.heading), qPrintable(text.message));
        return nullptr;
    }
    if (qEnvironmentVariableIsSet("QUILLMERE_BENCH_MARKS")) {
        std::printf("%s\n", mark);
        // A piped stdout is buffered, so without the flush a waiting reader would not see the mark
        // while the window is open.
        std::fflush(stdout);
    }
    // The engine owns the window: callers must keep the engine alive for as long as they use the
    // pointer.
    return window;
}

} // namespace

// Only HeldElsewhere offers to start anyway; other claims get the text about this computer, with
// canStartAnyway left false.
StartBlockedText StartBlockedText::forClaim(SingleInstance::Claim claim, const QString &holderMachine, const QDateTime &renewedAt)
{
    StartBlockedText text;
    if (claim == SingleInstance::Claim::HeldElsewhere) {
        const QString machine = holderMachine.isEmpty() ? QStringLiteral("another computer") : QStringLiteral("“%1”").arg(holderMachine);
        text.heading = QStringLiteral("Quillmere is open on another computer");
        // The full stop is left off here, so that the optional "last seen" part can still join the
        // sentence; the next piece begins with it.
        text.message = QStringLiteral("Quillmere on %1 is using the records in this home folder").arg(machine);
        if (renewedAt.isValid())
            text.message += QStringLiteral(" (last seen %1)").arg(QLocale().toString(renewedAt, QLocale::ShortFormat));
        text.message += QStringLiteral(". Quit it there first: two copies would overwrite what the other saves. "
                                       "If it is no longer open, start anyway.");
        text.canStartAnyway = true;
    } else {
        text.heading = QStringLiteral("Quillmere is already running");
        text.message = QStringLiteral("Another Quillmere on this computer is using the records in this home folder "
                                      "but did not answer. Quit it (or end it in a process monitor), then start Quillmere again.");
    }
    return text;
}

StartBlockedText StartBlockedText::forDataFolderMove(const QString &from, const QString &to)
{
    StartBlockedText text;
    text.heading = QStringLiteral("Moving Quillmere's data");
    // The two-argument arg() fills both places in one pass, so a folder name that itself contains
    // "%2" stays as it is.
    text.message = QStringLiteral("Quillmere now keeps its data in %2. What an earlier version kept in %1 is moving "
                                  "there, once; a large folder on another disk can take a few minutes. Quillmere "
                                  "opens when it is done. If you quit now, nothing is lost: the next start goes on "
                                  "from where this one stopped.")
                       .arg(from, to);
    text.busy = true;
    return text;
}

bool askToStartAnyway(const StartBlockedText &text)
{
    QQmlApplicationEngine engine;
    QQuickWindow *window = startBlockedWindow(engine, text, "start-blocked");
    if (!window)
        return false;
    QGuiApplication::exec();
    // Closing a window hides it without deleting it, so the answer can still be read here, before
    // the engine goes out of scope.
    return window->property("startAnyway").toBool();
}

DataFolderMove::Outcome moveDataFolderInView(const QString &from, const QString &to, const QString &home,
                                             SingleInstance &instance)
{
    // The worker writes `outcome` and reads `stop` by reference, so both must outlive it; the
    // wait() below sees to that.
    std::atomic<bool> stop = false;
    DataFolderMove::Outcome outcome;
    const std::unique_ptr<QThread> worker(QThread::create([&] { outcome = DataFolderMove::run(from, to, home, &stop); }));
    // The application object as context brings the call to the main thread through its event
    // queue. A move that ends before exec() begins therefore still ends the loop, once it runs.
    QObject::connect(worker.get(), &QThread::finished, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });

    // Renames on one file system take no time: the window shows only for a move that does.
    std::unique_ptr<QQmlApplicationEngine> engine;
    QTimer reveal;
    reveal.setSingleShot(true);
    QObject::connect(&reveal, &QTimer::timeout, [&] {
        // Kept in the outer pointer, so that the window outlives this slot and stays until the
        // function returns.
        engine = std::make_unique<QQmlApplicationEngine>();
        QQuickWindow *window = startBlockedWindow(*engine, StartBlockedText::forDataFolderMove(from, to), "data-moving");
        if (!window)
            return;
        // Closed (its Quit too): the move stops, and the program with it.
        QObject::connect(window, &QWindow::visibleChanged, window, [&stop](bool visible) {
            if (!visible)
                stop = true;
        });
        // With the window as context, the connection ends with it, though `instance` lives on.
        QObject::connect(&instance, &SingleInstance::raiseRequested, window, [window] {
            window->show();
            window->raise();
            window->requestActivate();
        });
    });

    // The loop ends when the move does, the window closed or not.
    const bool quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    // The setting holds for the whole application, so the earlier value is put back after the
    // loop.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    worker->start();
    // The timer fires only inside the loop: a move done within the second exits it first, and no
    // QML is loaded.
    reveal.start(std::chrono::seconds(1));
    QGuiApplication::exec();
    // finished() is emitted while the thread is still winding down. Waiting makes `outcome` ready
    // to read and keeps the QThread from being destroyed while running.
    worker->wait();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
    return outcome;
}
