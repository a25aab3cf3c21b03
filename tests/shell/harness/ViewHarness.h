#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

#include <functional>
#include <memory>

class InstallerViewModel;
class QQuickItem;
class UI;

namespace viewtest {

// Sets up what every offscreen view check needs before the QGuiApplication exists: the offscreen
// platform (unless one is chosen), a private runtime folder, the software renderer (which every
// machine has) and the controls style the application uses.
void prepareOffscreenApplication();

// Collects every warning, critical and fatal message while it lives, and still prints them.
class MessageLog
{
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    QStringList messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
};

// The first item named `name` below `root`, depth first; null when there is none.
QQuickItem *findItem(QQuickItem *root, const QString &name);
// As findItem, but an item on view wins over a namesake that is not (a window holds the layouts
// of every screen and sheet).
QQuickItem *findShownItem(QQuickItem *root, const QString &name);
// The property of the item named `name` below `view` as text; "<missing>" without such an item.
QString itemText(QQuickItem *view, const QString &name, const char *property = "text");
// Whether the item named `name` below `view` exists and is on view.
bool itemShown(QQuickItem *view, const QString &name);
// Whether the item named `name` below `view` exists and is enabled.
bool itemEnabled(QQuickItem *view, const QString &name);

// One QML engine with the application's modules, a fresh in-memory preference store and the
// bundle's resources taken from the source tree, and one window to show views in.
class ViewHarness
{
public:
    // Whether the state's stored records are in before the views are shown (as most checks want),
    // held back, as a start holds them until the window's first frame, or left to come as they
    // come (for a whole window that holds them itself).
    enum class Records { In, Held, AsRead };

    explicit ViewHarness(Records records = Records::In);
    ~ViewHarness();

    QQmlEngine &engine() { return *m_engine; }
    UI &palette();
    // The views' state object, the module's singleton, with its stored records in unless they are
    // held.
    InstallerViewModel &state();
    void setAppearance(const QString &appearance);
    // Shows the view through `show` in the dark and then the light appearance (which stays set);
    // false as soon as one of them could not be shown.
    bool showsInEachAppearance(const std::function<QQuickItem *()> &show);

    // Creates `qml`, a whole document (its imports included), as the window's only content,
    // sized to `size` or else to its own (or implicit) size, and renders one frame. Returns the view, or
    // null when it could not be created (the reasons are in `errors()` and on standard error).
    QQuickItem *show(const QByteArray &qml, QSize size = {});
    // Shows a sheet, the type `type` of the module `module`, at its width, and at its own height
    // unless one is given.
    QQuickItem *showSheet(const QByteArray &module, const QByteArray &type, int width, int height = 0);
    QStringList errors() const { return m_errors; }

    // Renders the window as it is now.
    QImage render();

    // Presses the button named `name` below `view` (its `clicked`) and renders the result; false
    // when there is no such item or it has no `clicked`.
    bool press(QQuickItem *view, const QString &name);

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_view;
    QStringList m_errors;
    Records m_records;
};

} // namespace viewtest
