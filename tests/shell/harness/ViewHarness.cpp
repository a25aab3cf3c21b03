/*
 * Shows QML documents offscreen for tests, one at a time, in a single software-rendered window.
 * The harness constructor puts the test preferences, bundle folder and unreachable hosts in place
 * before a view exists; show() then creates a document, hangs it in the window and renders a
 * frame, and the free functions look up named items below it. prepareOffscreenApplication() has to
 * run before the application object is made, since Qt picks its platform plugin then.
 */
#include "shell/harness/ViewHarness.h"

#include "shell/harness/AgentsGalleryStates.h"
#include "shell/harness/ChannelsGalleryStates.h"
#include "shell/harness/ChatGalleryStates.h"
#include "shell/harness/CommandCenterGalleryStates.h"
#include "shell/harness/CronJobsGalleryStates.h"
#include "shell/harness/GoalGalleryStates.h"
#include "shell/harness/RoutedChatGalleryStates.h"
#include "shell/harness/DeveloperGalleryStates.h"
#include "shell/harness/HomeGalleryStates.h"
#include "shell/harness/KanbanGalleryStates.h"
#include "shell/harness/UpdatesGalleryStates.h"

#include "models/LocalModelCatalogService.h"
#include "models/OpenRouterService.h"
#include "platform/Preferences.h"
#include "shell/BundleImage.h"
#include "shell/InstallerViewModel.h"
#include "shell/UI.h"

#include <QtCore/QDir>
#include <QtCore/QtMath>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuick/QQuickItem>
#include <QtQuickControls2/QQuickStyle>

// Static QML plugins need these references: without them the linker may drop a plugin, and
// importing its module would fail.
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

namespace viewtest {
namespace {

// Qt's message handler is a plain function with no context argument, so handle() finds its log
// here. There is one slot: the log made last receives the messages.
MessageLog *currentLog = nullptr;

} // namespace

void prepareOffscreenApplication()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder and complains without one; a bare login may have none.
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/runtime-quillmere-views");
        QDir().mkpath(runtime);
        // Qt also warns when others have rights on the runtime folder, so it is narrowed to the
        // owner (0700).
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    // Both choices must come early: the graphics API before the first QQuickWindow, the style
    // before any QML that imports Qt Quick Controls is loaded.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

// Walks the visual tree (child items, not QObject children). `root` itself is not tested, and a
// child's whole subtree is searched before its next sibling.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem *findShownItem(QQuickItem *root, const QString &name)
{
    QQuickItem *hidden = nullptr;
    for (QQuickItem *child : root->childItems()) {
        // The search stops at a match and does not look below it. Nothing is lost by that: the
        // children of a hidden item are not visible either.
        QQuickItem *found = child->objectName() == name ? child : findShownItem(child, name);
        if (found && found->isVisible())
            return found;
        // Remembers the first hidden match, so that a caller still gets an item when no namesake
        // is on view.
        if (found && !hidden)
            hidden = found;
    }
    return hidden;
}

QString itemText(QQuickItem *view, const QString &name, const char *property)
{
    QQuickItem *item = findItem(view, name);
    return item ? item->property(property).toString() : QStringLiteral("<missing>");
}

bool itemShown(QQuickItem *view, const QString &name)
{
    QQuickItem *item = findItem(view, name);
    // isVisible() takes the ancestors into account, so an item inside a hidden parent counts as
    // not shown.
    return item && item->isVisible();
}

bool itemEnabled(QQuickItem *view, const QString &name)
{
    QQuickItem *item = findItem(view, name);
    return item && item->isEnabled();
}

MessageLog::MessageLog()
    : m_previous(qInstallMessageHandler(&MessageLog::handle))
{
    currentLog = this;
}

MessageLog::~MessageLog()
{
    currentLog = nullptr;
    qInstallMessageHandler(m_previous);
}

void MessageLog::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug and info messages are passed on below but not recorded, so an empty messages() means
    // that nothing of warning level or above arrived.
    if (currentLog && type != QtDebugMsg && type != QtInfoMsg)
        currentLog->m_messages.append(message);
    if (currentLog && currentLog->m_previous)
        currentLog->m_previous(type, context, message);
    else
        qt_message_output(type, context, message);
}

ViewHarness::ViewHarness(Records records)
    : m_engine(std::make_unique<QQmlEngine>())
    , m_window(std::make_unique<QQuickWindow>())
    , m_records(records)
{
    // Comes before state() makes the view model further down, so that the model starts on the
    // in-memory store.
    platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    BundleImage::setDirectoryForTesting(QStringLiteral(QUILLMERE_BUNDLE_RESOURCES_DIR));
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The module's types, the palette among them, exist once something has imported it.
    QQmlComponent importer(m_engine.get());
    // The component is never created; compiling its imports is enough for qmlTypeId() to find the
    // types that state() and palette() ask for.
    importer.setData("import QtQml\nimport Quillmere.Shell\nQtObject {}", QUrl());
    CommandCenterGalleryStates::registerForPages();
    AgentsGalleryStates::registerForPages();
    ChannelsGalleryStates::registerForPages();
    ChatGalleryStates::registerForPages();
    DeveloperGalleryStates::registerForPages();
    HomeGalleryStates::registerForPages();
    CronJobsGalleryStates::registerForPages();
    GoalGalleryStates::registerForPages();
    RoutedChatGalleryStates::registerForPages();
    KanbanGalleryStates::registerForPages();
    UpdatesGalleryStates::registerForPages();
    // No view reaches the network: the state object's catalog and OpenRouter list come from a
    // loopback port nobody listens on.
    InstallerViewModel &shown = state();
    // The new service keeps the cache path of the one it replaces; only the origin changes.
    shown.localModels()->replaceLocalModelCatalogService(std::make_shared<LocalModelCatalogService>(
        LocalModelCatalogService::TrustedOrigin{QStringLiteral("http"), QStringLiteral("127.0.0.1"), 1},
        shown.localModels()->localModelCatalogService().cachePath()));
    shown.models()->replaceOpenRouterService(std::make_shared<OpenRouterService>(QUrl(QStringLiteral("http://127.0.0.1:1"))));
}

InstallerViewModel &ViewHarness::state()
{
    // The engine makes the singleton on the first request and returns the same object afterwards,
    // so tests and views share one state. The records mode is applied again on each call; AsRead
    // does nothing here.
    auto *state = m_engine->singletonInstance<InstallerViewModel *>(qmlTypeId("Quillmere.Shell", 1, 0, "InstallerViewModel"));
    Q_ASSERT(state);
    // The tests act on the state with its stored records in, unless they hold them; the state made
    // here hears of its records through the event loop, which has not run since it was made.
    if (m_records == Records::Held)
        state->holdStoredRecordsUntilShown();
    else if (m_records == Records::In)
        state->ensureRecordsRestored();
    return *state;
}

ViewHarness::~ViewHarness()
{
    // The view goes before the window it hangs in, and both go before the engine. The bundle
    // folder is reset last, when no QML object is left to use it.
    m_view.reset();
    m_window.reset();
    m_engine.reset();
    BundleImage::setDirectoryForTesting({});
}

UI &ViewHarness::palette()
{
    UI *palette = m_engine->singletonInstance<UI *>(qmlTypeId("Quillmere.Shell", 1, 0, "UI"));
    Q_ASSERT(palette);
    return *palette;
}

void ViewHarness::setAppearance(const QString &appearance)
{
    palette().setAppearance(appearance);
}

bool ViewHarness::showsInEachAppearance(const std::function<QQuickItem *()> &show)
{
    for (const char *appearance : {"dark", "light"}) {
        setAppearance(QString::fromLatin1(appearance));
        if (!show())
            return false;
    }
    return true;
}

QQuickItem *ViewHarness::showSheet(const QByteArray &module, const QByteArray &type, int width, int height)
{
    // Width 480 without a height gives the body `width: 480`, which leaves the height to the type;
    // a height of 300 adds `; height: 300`.
    QByteArray size = "width: " + QByteArray::number(width);
    if (height > 0)
        size += "; height: " + QByteArray::number(height);
    return show("import QtQuick\nimport " + module + "\n" + type + " { " + size + " }");
}

QQuickItem *ViewHarness::show(const QByteArray &qml, QSize size)
{
    // Deletes the former view first, so pointers from an earlier show() or findItem() are invalid
    // from here on.
    m_view.reset();
    m_errors.clear();
    QQmlComponent component(m_engine.get());
    component.setData(qml, QUrl(QStringLiteral("qrc:/viewtest/View.qml")));
    // Held as a plain QObject until the cast succeeds, so a root that is not an item is deleted on
    // the early return.
    std::unique_ptr<QObject> created(component.create());
    // Read after create(), because errors raised while creating the object are added to those from
    // compiling.
    for (const QQmlError &error : component.errors())
        m_errors.append(error.toString());
    auto *view = qobject_cast<QQuickItem *>(created.get());
    if (!view) {
        if (m_errors.isEmpty())
            m_errors.append(QStringLiteral("the document's root is not an Item"));
        qWarning().noquote() << m_errors.join(QLatin1Char('\n'));
        return nullptr;
    }
    // Ownership moves to m_view. The parent set next is only the visual one and does not delete
    // the view.
    created.release();
    m_view.reset(view);
    view->setParentItem(m_window->contentItem());
    // A view that sets no size of its own takes its implicit size.
    if (size.isEmpty())
        size = QSize(qCeil(view->width()), qCeil(view->height()));
    else
        view->setSize(size);
    // A view 320.2 wide was rounded up to 321, so its edge is not cut off. A view without any size
    // would give 0 by 0, which becomes 1 by 1 to leave something to grab.
    m_window->resize(size.expandedTo(QSize(1, 1)));
    m_window->show();
    render();
    return view;
}

QImage ViewHarness::render()
{
    // grabWindow() lays out and renders before it returns, so callers see the settled result
    // without running the event loop.
    return m_window->grabWindow();
}

bool ViewHarness::press(QQuickItem *view, const QString &name)
{
    QQuickItem *button = findItem(view, name);
    // Emits the signal directly instead of sending a mouse event, so a disabled or hidden button
    // reacts too. Tests that care check itemEnabled() or itemShown() first.
    if (!button || !QMetaObject::invokeMethod(button, "clicked"))
        return false;
    render();
    return true;
}

} // namespace viewtest
