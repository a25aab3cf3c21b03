// The preview's web page offscreen in Qt WebEngine, against a loopback server that counts what it
// is asked: when the view loads and when it does not, the pointer-lock shim in pages and frames,
// focus on a press, and the time limit of a load.
#include "realpeer/StatePeerTest.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "developer/DeveloperPreviewServer.h"
#include "support/MainThreadWait.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QThreadPool>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <gtest/gtest.h>

#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Quillmere_DeveloperPlugin)

using namespace Qt::StringLiterals;

namespace {

// Qt 6.4 names three of its own types this way on `import QtWebEngine`; nothing else may warn.
const QStringList webEngineImportNotices = {
    u"QWebEngineCertificateError is neither a QObject, nor default- and copy-constructible. You should not use it as a QML type."_s,
    u"QWebEngineFullScreenRequest is neither a QObject, nor default- and copy-constructible. You should not use it as a QML type."_s,
    u"QWebEngineLoadingInfo is neither a QObject, nor default- and copy-constructible. You should not use it as a QML type."_s,
};

// Chromium's word when it composes without a GPU, as on a machine with no display.
const QString noGraphicsBackendNotice = u"No suitable graphics backend found\n"_s;

QStringList &previewWarnings()
{
    static QStringList warnings;
    return warnings;
}

void collectPreviewWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        previewWarnings().append(message);
    Q_UNUSED(context);
    fprintf(stderr, "%s\n", qPrintable(message));
}

// Serves the preview's pages on 127.0.0.1 and counts every request by path. "/never" is taken
// and never answered.
class CountingServer : public QTcpServer
{
public:
    CountingServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }
    QString address(const QString &path) const { return u"http://127.0.0.1:%1"_s.arg(serverPort()) + path; }
    int count(const QString &path) const { return requests.value(path); }

    QMap<QString, int> requests;

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray head = socket->readAll();
        const QString path = QString::fromLatin1(head.split(' ').value(1));
        if (path.isEmpty() || path == u"/favicon.ico"_s) {
            socket->disconnectFromHost();
            return;
        }
        ++requests[path];
        if (path == u"/never"_s)
            return;
        static const QMap<QString, QByteArray> pages = {
            {u"/"_s, "<h1 id='title'>Preview home</h1><input id='field'>"},
            {u"/other"_s, "<h1>Elsewhere</h1>"},
            {u"/frame"_s, "<h1>Framed</h1><iframe src='/inner'></iframe>"},
            {u"/inner"_s, "<p>inner</p>"},
        };
        const QByteArray body = "<!doctype html><html><body>" + pages.value(path, "<p>missing</p>") + "</body></html>";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nCache-Control: no-store\r\nConnection: close\r\n"
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
};

} // namespace

// The preview in a window of its own, as a panel places it, with what the tests ask of its page.
class PreviewWindow
{
public:
    explicit PreviewWindow(const QString &address)
    {
        view.engine()->addImportPath(u"qrc:/qt/qml"_s); // the application's modules, compiled in
        view.resize(480, 320);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setInitialProperties({{u"urlString"_s, address}});
        view.setSource(QUrl(u"qrc:/quillmere-tests/PreviewHost.qml"_s));
        view.show();
    }

    QObject *preview() { return view.rootObject()->findChild<QObject *>(u"preview"_s); }
    QQuickItem *webView() { return qvariant_cast<QQuickItem *>(preview()->property("webView")); }
    QString shownURL() { return webView() ? webView()->property("url").toUrl().toString() : QString(); }
    // Pages that finished loading so far.
    int loads() { return view.rootObject()->property("loads").toInt(); }
    // Waits for a page to finish loading after `loadsBefore` had.
    bool waitForLoad(int loadsBefore)
    {
        return MainThreadWait::until([this, loadsBefore] { return loads() > loadsBefore; }, 30000);
    }
    bool waitForPage()
    {
        return MainThreadWait::until([this] { return loads() > 0 && webView() && !webView()->property("loading").toBool(); },
                                     30000);
    }
    // Runs a script in the page and waits for its result.
    QVariant run(const QString &script)
    {
        QObject *host = view.rootObject();
        const int before = host->property("results").toInt();
        QMetaObject::invokeMethod(host, "run", Q_ARG(QVariant, script));
        if (!MainThreadWait::until([&] { return host->property("results").toInt() > before; }, 60000))
            return u"<no result>"_s;
        return host->property("lastResult");
    }
    void setAddress(const QString &address)
    {
        preview()->setProperty("urlString", address);
        QCoreApplication::processEvents();
    }

    QQuickView view;
};

// One engine, one window and one server for every test: Chromium starts once.
class DeveloperWebPreview : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new CountingServer;
        window = new PreviewWindow(server->address(u"/"_s));
        view = &window->view;
    }
    static void TearDownTestSuite()
    {
        delete window;
        delete server;
    }
    void SetUp() override
    {
        ASSERT_TRUE(view->rootObject()) << "the view did not load";
        ASSERT_TRUE(window->waitForPage());
    }

    static QObject *preview() { return window->preview(); }
    static QQuickItem *webView() { return window->webView(); }
    static QString shownURL() { return window->shownURL(); }
    static int loads() { return window->loads(); }
    static bool waitForLoad(int loadsBefore) { return window->waitForLoad(loadsBefore); }
    static QVariant run(const QString &script) { return window->run(script); }
    static void setAddress(const QString &address) { window->setAddress(address); }
    // Shows the server's page at `path`, waiting for it when the view was elsewhere.
    static bool goTo(const QString &path)
    {
        const int loaded = loads();
        const bool elsewhere = shownURL() != server->address(path);
        setAddress(server->address(path));
        return !elsewhere || waitForLoad(loaded);
    }
    // The page's pointer-lock changes counted so far reach `count`.
    static bool changesReach(int count)
    {
        return MainThreadWait::until([count] { return run(u"window.__changes.length"_s).toInt() >= count; }, 60000);
    }
    static void settle(int milliseconds)
    {
        MainThreadWait::until([] { return false; }, milliseconds);
    }

    static inline CountingServer *server = nullptr;
    static inline PreviewWindow *window = nullptr;
    static inline QQuickView *view = nullptr;
};

TEST_F(DeveloperWebPreview, LoadsOnlyWhatDiffersFromThePageShown)
{
    ASSERT_TRUE(goTo(u"/"_s));
    const int home = server->count(u"/"_s);
    EXPECT_GE(home, 1);
    EXPECT_EQ(shownURL(), server->address(u"/"_s));

    // The same address as text: nothing is loaded.
    setAddress(u"  "_s + server->address(u"/"_s) + u"\n"_s);
    setAddress(server->address(u"/"_s));
    settle(300);
    EXPECT_EQ(server->count(u"/"_s), home);

    // Without its trailing "/", the address differs as text: it loads.
    int loaded = loads();
    setAddress(server->address(QString()).mid(7)); // no scheme: "http://" goes in front
    EXPECT_TRUE(MainThreadWait::until([&] { return server->count(u"/"_s) == home + 1; }, 60000));
    ASSERT_TRUE(waitForLoad(loaded));

    // A page that went elsewhere is sent back at the next update.
    loaded = loads();
    run(u"location.href = '/other'; true"_s);
    ASSERT_TRUE(waitForLoad(loaded));
    EXPECT_EQ(shownURL(), server->address(u"/other"_s));
    loaded = loads();
    QMetaObject::invokeMethod(preview(), "update");
    EXPECT_TRUE(MainThreadWait::until([&] { return server->count(u"/"_s) == home + 2; }, 60000));
    ASSERT_TRUE(waitForLoad(loaded));

    // A new refresh id: a new view, which loads the address again.
    QQuickItem *before = webView();
    loaded = loads();
    preview()->setProperty("refreshID", u"another"_s);
    EXPECT_TRUE(MainThreadWait::until([&] { return server->count(u"/"_s) == home + 3; }, 60000));
    EXPECT_NE(webView(), before);
    ASSERT_TRUE(waitForLoad(loaded));
    EXPECT_EQ(run(u"document.getElementById('title').textContent"_s).toString(), u"Preview home"_s);
}

TEST_F(DeveloperWebPreview, ShimGivesARefusedLockItsFallback)
{
    ASSERT_TRUE(goTo(u"/"_s));
    EXPECT_EQ(run(u"window.__quillmerePointerLockInstalled === true"_s).toBool(), true);
    run(uR"(window.__changes = [];
        window.__start = performance.now();
        document.addEventListener('pointerlockchange', () => window.__changes.push({
            at: performance.now() - window.__start, element: document.pointerLockElement && document.pointerLockElement.id,
            cursor: document.documentElement.style.cursor }));
        document.documentElement.style.cursor = 'crosshair';
        document.getElementById('title').requestPointerLock(); true)"_s);
    ASSERT_TRUE(changesReach(1));
    settle(200); // the 80 ms timer and a refusal both activate it: still one change
    const QVariantList locked = run(u"window.__changes"_s).toList();
    ASSERT_EQ(locked.size(), 1) << "one change for a refused lock";
    const QVariantMap change = locked[0].toMap();
    EXPECT_EQ(change[u"element"_s].toString(), u"title"_s);
    EXPECT_EQ(change[u"cursor"_s].toString(), u"none"_s);
    // 80 ms, and what a busy machine adds to the page's timers.
    EXPECT_LT(change[u"at"_s].toDouble(), 80 + 600);

    // Escape releases it and gives the cursor back; a blur does too.
    run(u"window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape'})); true"_s);
    EXPECT_EQ(run(u"JSON.stringify([window.__changes.length, document.pointerLockElement, document.documentElement.style.cursor])"_s),
              u"[2,null,\"crosshair\"]"_s);
    run(u"document.getElementById('title').requestPointerLock(); true"_s);
    ASSERT_TRUE(changesReach(3));
    run(u"window.dispatchEvent(new Event('blur')); true"_s);
    // The engine's refusal of that request may come only now, on a busy machine: it locks nothing.
    settle(300);
    EXPECT_EQ(run(u"JSON.stringify([window.__changes.length, document.pointerLockElement])"_s), u"[4,null]"_s);

    // Leaving with no fallback active adds no change.
    run(u"document.exitPointerLock(); true"_s);
    EXPECT_EQ(run(u"window.__changes.length"_s).toInt(), 4);

    // Run again in the same window, the shim does nothing: the page's functions stay the first run's.
    QFile shim(u":/qt/qml/Quillmere/Developer/resources/pointer-lock-shim.js"_s);
    ASSERT_TRUE(shim.open(QIODevice::ReadOnly));
    run(u"window.__request = Element.prototype.requestPointerLock; true"_s);
    run(QString::fromUtf8(shim.readAll()) + u"; true"_s);
    EXPECT_EQ(run(u"window.__request === Element.prototype.requestPointerLock"_s).toBool(), true);
}

TEST_F(DeveloperWebPreview, ARefusalThatComesAfterTheReleaseLocksNothing)
{
    // A fresh page, then the shim once more over an engine whose refusal the test gives when it
    // wants, as a busy machine gives it: after the user has let go.
    ASSERT_TRUE(goTo(u"/"_s));
    int loaded = loads();
    run(u"location.reload(); true"_s);
    ASSERT_TRUE(waitForLoad(loaded));
    QFile shim(u":/qt/qml/Quillmere/Developer/resources/pointer-lock-shim.js"_s);
    ASSERT_TRUE(shim.open(QIODevice::ReadOnly));
    run(uR"(window.__quillmerePointerLockInstalled = false;
        Object.defineProperty(Document.prototype, 'pointerLockElement', { configurable: true, get: () => null });
        Element.prototype.requestPointerLock = () => new Promise((resolve, reject) => { window.__refuse = reject; });
        window.__changes = [];
        document.addEventListener('pointerlockchange', () => window.__changes.push(
            document.pointerLockElement ? document.pointerLockElement.id : null));
        true)"_s);
    run(QString::fromUtf8(shim.readAll()) + u"; true"_s);

    run(u"document.getElementById('title').requestPointerLock(); true"_s);
    ASSERT_TRUE(changesReach(1)); // the timer's fallback
    run(u"window.dispatchEvent(new Event('blur')); true"_s);
    ASSERT_TRUE(changesReach(2));
    run(u"window.__refuse(new Error('refused')); true"_s);
    settle(200);
    EXPECT_EQ(run(u"JSON.stringify([window.__changes, document.pointerLockElement])"_s).toString(),
              u"[[\"title\",null],null]"_s);

    // The tests after this one get a page of their own.
    loaded = loads();
    run(u"location.reload(); true"_s);
    ASSERT_TRUE(waitForLoad(loaded));
}

TEST_F(DeveloperWebPreview, EveryFrameGetsItsOwnShim)
{
    const int loaded = loads();
    setAddress(server->address(u"/frame"_s));
    ASSERT_TRUE(waitForLoad(loaded));
    ASSERT_TRUE(MainThreadWait::until([] {
        return run(u"document.querySelector('iframe').contentDocument.readyState"_s).toString() == u"complete"_s; }, 10000));
    EXPECT_EQ(run(uR"(const inner = document.querySelector('iframe').contentWindow;
        JSON.stringify([inner.__quillmerePointerLockInstalled === true, inner !== window,
         inner.Element.prototype.requestPointerLock !== Element.prototype.requestPointerLock]))"_s),
              u"[true,true,true]"_s);
}

TEST_F(DeveloperWebPreview, APressOfAnyButtonGivesThePageTheKeyboard)
{
    ASSERT_TRUE(goTo(u"/"_s));
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(int(button));
        view->rootObject()->findChild<QQuickItem *>(u"elsewhere"_s)->forceActiveFocus();
        ASSERT_FALSE(webView()->hasActiveFocus());
        QTest::mouseClick(view, button, {}, QPoint(200, 150));
        EXPECT_TRUE(MainThreadWait::until([] { return webView()->hasActiveFocus(); }, 60000));
    }
}

TEST_F(DeveloperWebPreview, ALoadThatNeverAnswersIsStopped)
{
    preview()->setProperty("loadTimeoutMilliseconds", 500);
    setAddress(server->address(u"/never"_s));
    ASSERT_TRUE(MainThreadWait::until([] { return server->count(u"/never"_s) > 0; }, 60000));
    EXPECT_TRUE(webView()->property("loading").toBool());
    EXPECT_TRUE(MainThreadWait::until([] { return !webView()->property("loading").toBool(); }, 60000));
    preview()->setProperty("loadTimeoutMilliseconds", 60000);
}

TEST_F(DeveloperWebPreview, RendersWithOnlyTheWebEnginesOwnNotices)
{
    ASSERT_TRUE(goTo(u"/"_s));
    const QImage frame = view->grabWindow();
    EXPECT_FALSE(frame.isNull());
    QStringList unexpected;
    for (const QString &warning : previewWarnings())
        if (!webEngineImportNotices.contains(warning) && warning != noGraphicsBackendNotice)
            unexpected.append(warning);
    EXPECT_EQ(unexpected, QStringList());
}

// The preview panel: the page only while the server runs, in the full width for "desktop" and a
// rounded 390-wide frame for "mobile", the same web view across a device switch; a stop brings
// back the empty state.
TEST_F(DeveloperWebPreview, PanelShowsThePageWhileTheServerRunsAndTheDeviceChangesOnlyItsFrame)
{
    TemporaryHome home;
    viewtest::ViewHarness harness;
    InstallerViewModel &state = harness.state();
    state.developer()->setDeveloperPreviewURL(server->address(u"/"_s));
    QQuickItem *panel = harness.show("import QtQuick\nimport Quillmere.Shell\nimport Quillmere.Developer\n"
                                     "DeveloperPreviewWebPanel { workspace: DeveloperScreenModel {\n"
                                     "    state: InstallerViewModel.developer; chat: InstallerViewModel.chat\n"
                                     "} }",
                                     QSize(900, 700));
    ASSERT_NE(panel, nullptr) << harness.errors().join(u'\n').toStdString();
    QQuickItem *loader = viewtest::findItem(panel, u"webViewLoader"_s);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->property("item").value<QObject *>(), nullptr);
    EXPECT_TRUE(viewtest::findItem(panel, u"previewStopped"_s)->isVisible());

    QString error;
    state.developer()->followDeveloperPreviewServer(
        DeveloperPreviewServer::launch({.program = u"/bin/sh"_s, .arguments = {u"-c"_s, u"sleep 60"_s}}, error));
    state.developer()->setDeveloperPreviewStatus(u"Preview running in Quillmere"_s);
    harness.render();
    QObject *page = loader->property("item").value<QObject *>();
    ASSERT_NE(page, nullptr);
    QQuickItem *frame = viewtest::findItem(panel, u"previewFrame"_s);
    EXPECT_EQ(frame->width(), panel->width());
    EXPECT_EQ(frame->property("radius").toReal(), 0);
    EXPECT_TRUE(MainThreadWait::until([&] { return page->property("webView").value<QObject *>() != nullptr; }, 60000));

    state.developer()->setDeveloperPreviewDevice(u"mobile"_s);
    harness.render();
    EXPECT_EQ(frame->width(), 390);
    EXPECT_EQ(frame->property("radius").toReal(), 18);
    EXPECT_EQ(loader->property("item").value<QObject *>(), page);
    state.developer()->setDeveloperPreviewDevice(u"desktop"_s);
    harness.render();
    EXPECT_EQ(frame->width(), panel->width());

    state.developer()->developerStopPreview();
    harness.render();
    EXPECT_EQ(loader->property("item").value<QObject *>(), nullptr);
    EXPECT_TRUE(viewtest::findItem(panel, u"previewStopped"_s)->isVisible());
    QThreadPool::globalInstance()->waitForDone();
}

// Against the real npm and Vite (with the real-peer suite, without network): an empty folder
// becomes the scaffolded app, its packages installed offline from the npm cache the peer installer
// filled; Vite serves it on 127.0.0.1, the page shows its heading with the project's name, and
// Stop closes the port.
class DeveloperWebPreviewPeer : public StatePeerTest
{
};

TEST_F(DeveloperWebPreviewPeer, ShowsTheScaffoldedAppsHeading)
{
    ScopedEnvironment npm;
    npm.set(u"npm_config_cache"_s, RealPeer::cacheDirectory() + u"/preview-npm"_s);
    npm.set(u"npm_config_offline"_s, u"true"_s);
    npm.set(u"npm_config_update_notifier"_s, u"false"_s);
    npm.set(u"NO_COLOR"_s, u"1"_s); // CI=true would colour Vite's lines, the address included
    ASSERT_TRUE(QFileInfo::exists(RealPeer::cacheDirectory() + u"/preview-npm/.filled"_s))
        << "run scripts/install-openclaw-peer.sh";

    auto state = std::make_unique<InstallerViewModel>(QStringList{u"Quillmere"_s});
    state->ensureRecordsRestored();
    state->developer()->developerWorkspaceRefreshers.gitStatus = [] {};
    const QString folder = home() + u"/work/cafe"_s;
    QDir().mkpath(folder);
    state->developer()->setDeveloperProjectPath(folder);
    state->developer()->setDeveloperProjectName(u"Caf\u00e9 & <Bar>"_s);

    state->developer()->developerRunPreview(false);
    ASSERT_EQ(state->developer()->developerPreviewStatus(), u"Preview running in Quillmere"_s);
    ASSERT_TRUE(MainThreadWait::until([&] { return state->developer()->developerPreviewURL().startsWith(u"http://127.0.0.1:"_s); },
                                      180000))
        << state->developer()->developerPreviewStatus().toStdString();
    const QUrl address(state->developer()->developerPreviewURL());
    {
        PreviewWindow window(address.toString());
        ASSERT_TRUE(window.waitForPage());
        EXPECT_EQ(window.run(u"document.title"_s).toString(), u"Caf\u00e9 & <Bar>"_s);
        EXPECT_TRUE(MainThreadWait::until([&] {
            return window.run(u"(document.querySelector('h1') || {}).textContent || ''"_s).toString()
                == u"Caf\u00e9 & <Bar>"_s;
        }, 30000)) << window.run(u"document.body.innerHTML"_s).toString().toStdString();
    }

    const pid_t group = state->developer()->developerPreviewProcess.server->pid();
    state->developer()->developerStopPreview();
    EXPECT_TRUE(MainThreadWait::until([group] { return ::kill(-group, 0) != 0; }, 60000));
    QTcpSocket socket;
    socket.connectToHost(address.host(), quint16(address.port()));
    EXPECT_FALSE(socket.waitForConnected(1000));
}

int main(int argc, char **argv)
{
    qInstallMessageHandler(collectPreviewWarning);
    viewtest::prepareOffscreenApplication(); // the software renderer: the web engine composes without a GPU
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
