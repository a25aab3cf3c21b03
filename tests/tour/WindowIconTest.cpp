// The icon a window manager gets from the built program's window on an X server of the test's own:
// the mark the bundle carries, whole, in the window's _NET_WM_ICON property, read through the
// window system as a window manager reads it.
#include "tour/LaunchedApplication.h"
#include "tour/VirtualDisplay.h"

#include "support/TemporaryHome.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// The 0 asks the server to create the atom when the name is new to it, so XCB_ATOM_NONE comes back
// only when the request itself gets no reply.
xcb_atom_t windowIconAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                                                        &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// The property's 32-bit values, or none when the window has no such property.
std::optional<QList<quint32>> windowIconProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    // The length limit counts 32-bit units, so this asks for up to 64 MiB from offset 0 and one
    // request is enough for a large icon. The first 0 leaves the property on the window.
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                              16 * 1024 * 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(connection, cookie, nullptr),
                                                                         &std::free);
    // A window without the property still gets a reply, with the type None, so both cases have to
    // be tested.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    // The values lie inside the reply, which is freed on return; the list built below takes a copy
    // of them.
    const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    // The length is in bytes, four to each value of the property: 56 bytes are 14 values.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return QList<quint32>(values, values + count);
}

// The top-level windows shown on the display (the program also keeps unmapped helper windows).
QList<xcb_window_t> windowIconShownWindows(xcb_connection_t *connection)
{
    // Only the first screen is searched, and the server of VirtualDisplay is started with just
    // screen 0.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    QList<xcb_window_t> shown;
    if (!tree)
        return shown;
    // The array belongs to the tree's reply and is valid only as long as that is held.
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int index = 0; index < xcb_query_tree_children_length(tree.get()); ++index) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[index]), nullptr),
            &std::free);
        // A window can go away between the two requests; its reply is then null and it is passed
        // over.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            shown.append(children[index]);
    }
    return shown;
}

TEST(WindowIcon, TheWindowManagerGetsTheBundlesMark)
{
    const TemporaryHome home;
    LaunchedApplication::layReturningUser(home.path());
    // Declared before the application, so that it is destroyed after it: the program never loses
    // its X server while it runs.
    VirtualDisplay display;
    QString error;
    ASSERT_TRUE(display.start(&error)) << error.toStdString();
    LaunchedApplication app;
    ASSERT_TRUE(app.start(LaunchedApplication::environment(home.path(), {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                                                                         {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                                                                         {QStringLiteral("DISPLAY"), display.name()},
                                                                         {QStringLiteral("QUILLMERE_BENCH_MARKS"), QStringLiteral("1")}}),
                          home.filePath(QStringLiteral("app.out"))));
    // The windows are listed only after the first frame, because one that is not mapped yet would
    // be left out of the count.
    ASSERT_TRUE(app.waitForLine(QStringLiteral("first-frame"), 120s)) << app.output().toStdString();

    const Connection connection(xcb_connect(display.name().toLocal8Bit().constData(), nullptr), &xcb_disconnect);
    // xcb_connect gives a connection object even when it fails, so the error has to be asked for.
    ASSERT_EQ(xcb_connection_has_error(connection.get()), 0);
    const QList<xcb_window_t> shown = windowIconShownWindows(connection.get());
    ASSERT_EQ(shown.size(), 1) << "the program's one window";
    const std::optional<QList<quint32>> icon
        = windowIconProperty(connection.get(), shown.constFirst(), windowIconAtom(connection.get(), "_NET_WM_ICON"));
    // The property lives on the server only as long as the window does, so it is read before the
    // program is stopped.
    app.stop();
    ASSERT_TRUE(icon.has_value()) << "the window has no icon";

    // The bundle's mark, as ARGB words: one picture of its own size, pixel for pixel.
    const QString bundled = QFileInfo(QStringLiteral(QUILLMERE_APP_PATH)).dir().filePath(QStringLiteral("../Resources/quillmere-logo.png"));
    // Format_ARGB32 keeps each pixel as one 32-bit word with alpha in the top byte and colour not
    // premultiplied, the packing _NET_WM_ICON uses, so whole words can be compared.
    const QImage mark = QImage(bundled).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(mark.isNull()) << bundled.toStdString();
    ASSERT_GE(icon->size(), 2);
    EXPECT_EQ(icon->at(0), quint32(mark.width()));
    EXPECT_EQ(icon->at(1), quint32(mark.height()));
    // The property holds width, height, then the pixels row by row: a 4 by 3 picture takes 2 + 12
    // = 14 words. This has to stop the test on a mismatch, since the loop below indexes by the
    // mark's size.
    ASSERT_EQ(icon->size(), 2 + mark.width() * mark.height()) << "one picture, whole";
    int differing = 0;
    // For a picture 4 wide, the pixel x = 1, y = 2 is word 2 + 8 + 1 = 11. Counting the
    // differences gives one failure for the picture instead of one for each pixel.
    for (int y = 0; y < mark.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(mark.constScanLine(y));
        for (int x = 0; x < mark.width(); ++x)
            differing += icon->at(2 + y * mark.width() + x) != line[x];
    }
    EXPECT_EQ(differing, 0);
}

} // namespace
