/*
 * Drives the application's main QML window from a test through simulated mouse and key events.
 * Construction loads and shows the window, and the later steps search its item tree by object
 * name. Those searches feed the pressing and reading of items, and events are addressed to the
 * window, not to an item, so position and focus decide who receives them. A stall watch runs
 * beside it all, and both taking a screenshot and asking for the longest stall reset its figure.
 */
#include "journey/JourneyWindow.h"

#include "support/MainThreadWait.h"
#include "support/StallWatch.h"

#include <QtCore/QDir>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;


namespace {

// Walks depth first and adds a match before its own descendants, so `found` is in tree order.
// `root` itself is never tested, and a match does not end the descent: namesakes nested inside it
// are collected too.
void collectJourneyItems(QQuickItem *root, const QString &name, QList<QQuickItem *> &found, bool prefix = false)
{
    for (QQuickItem *child : root->childItems()) {
        if (prefix ? child->objectName().startsWith(name) : child->objectName() == name)
            found.append(child);
        collectJourneyItems(child, name, found, prefix);
    }
}

// The text input a field is or holds: the item itself when it takes text, else its first
// descendant that does.
QQuickItem *journeyTextInput(QQuickItem *field)
{
    // The property lookup includes inherited properties, so a control derived from a text input
    // matches here without its C++ type being known.
    if (field->metaObject()->indexOfProperty("cursorPosition") >= 0)
        return field;
    for (QQuickItem *child : field->childItems()) {
        if (QQuickItem *input = journeyTextInput(child))
            return input;
    }
    return nullptr;
}

} // namespace

JourneyWindow::JourneyWindow(QQmlEngine &engine)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/Main.qml")));
    // The cast gives null when creation fails or the root object is no window; both members then
    // stay null.
    m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
    EXPECT_NE(m_window, nullptr) << component.errorString().toStdString();
    if (!m_window)
        return;
    m_window->show();
    m_window->requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    // Started only once the wait for exposure is over, so loading and first showing are not
    // measured as a stall.
    m_stalls = std::make_unique<StallWatch>();
}

// Defined here because the header only forward-declares the types its unique pointers delete.
JourneyWindow::~JourneyWindow() = default;

QList<QQuickItem *> JourneyWindow::findAll(const QString &name, QQuickItem *root) const
{
    QList<QQuickItem *> found;
    collectJourneyItems(root ? root : m_window->contentItem(), name, found);
    QList<QQuickItem *> shown;
    for (QQuickItem *item : found) {
        // Visibility counts the ancestors as well, so an item inside a hidden page is dropped even
        // if its own flag is set.
        if (item->isVisible())
            shown.append(item);
    }
    return shown;
}

QList<QQuickItem *> JourneyWindow::findPrefixed(const QString &prefix) const
{
    QList<QQuickItem *> found;
    collectJourneyItems(m_window->contentItem(), prefix, found, true);
    QList<QQuickItem *> shown;
    for (QQuickItem *item : found) {
        if (item->isVisible())
            shown.append(item);
    }
    return shown;
}

QQuickItem *JourneyWindow::find(const QString &name, QQuickItem *root) const
{
    QList<QQuickItem *> found;
    collectJourneyItems(root ? root : m_window->contentItem(), name, found);
    for (QQuickItem *item : found) {
        if (item->isVisible())
            return item;
    }
    // Falling back to a hidden match lets press() report "is hidden" instead of a missing item;
    // with no match at all this is null.
    return found.value(0);
}

QString JourneyWindow::text(const QString &name, QQuickItem *root) const
{
    const QQuickItem *item = find(name, root);
    return item ? item->property("text").toString() : QString();
}

testing::AssertionResult JourneyWindow::press(const QString &name)
{
    QQuickItem *item = find(name);
    if (!item)
        return testing::AssertionFailure() << "no item named " << name.toStdString();
    return press(item);
}

testing::AssertionResult JourneyWindow::press(QQuickItem *item)
{
    if (!item)
        return testing::AssertionFailure() << "the item to press is missing";
    const std::string name = item->objectName().toStdString();
    if (!item->isVisible())
        return testing::AssertionFailure() << name << " is hidden";
    if (!item->isEnabled())
        return testing::AssertionFailure() << name << " is disabled";
    // Scrolled out of the window, the item is brought into view as a user would scroll to it.
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        // Going from the innermost flickable outwards, each outer one measures the item where the
        // inner scroll has left it.
        if (parent->inherits("QQuickFlickable")) {
            const QPointF inside = item->mapToItem(parent->property("contentItem").value<QQuickItem *>(),
                                                   QPointF(0, item->height() / 2));
            const qreal visibleHeight = parent->height();
            const qreal contentY = parent->property("contentY").toReal();
            if (inside.y() < contentY || inside.y() > contentY + visibleHeight) {
                // With a view 400 high, content 1000 high and the item's middle at 900, centring
                // asks for 700 and the clamp gives 600. The lower bound of 0 keeps the clamp's
                // range valid when the content is shorter than the view.
                const qreal maxY = std::max(0.0, parent->property("contentHeight").toReal() - visibleHeight);
                parent->setProperty("contentY", std::clamp(inside.y() - visibleHeight / 2, 0.0, maxY));
            }
        }
    }
    // The image is discarded: rendering a frame carries out pending layout, so the centre computed
    // next is up to date.
    m_window->grabWindow();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    if (!QRectF(QPointF(0, 0), m_window->size()).contains(centre))
        return testing::AssertionFailure() << name << " is outside the window at " << centre.x() << "," << centre.y();
    // The click goes to whatever lies topmost at that point, so success means it was sent, not
    // that `item` handled it.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QCoreApplication::processEvents();
    return testing::AssertionSuccess();
}

testing::AssertionResult JourneyWindow::type(QQuickItem *field, const QString &text)
{
    if (!field)
        return testing::AssertionFailure() << "the field to type into is missing";
    QQuickItem *input = journeyTextInput(field);
    if (!input)
        return testing::AssertionFailure() << field->objectName().toStdString() << " takes no text";
    input->forceActiveFocus();
    // Without this check the keys would go to whichever item holds the focus.
    if (!input->hasActiveFocus())
        return testing::AssertionFailure() << field->objectName().toStdString() << " takes no focus";
    // Nothing is cleared first, so text already in the field remains. Characters must be within
    // Latin-1, as toLatin1() gives 0 for others.
    for (const QChar character : text)
        QTest::keyClick(m_window.get(), character.toLatin1());
    QCoreApplication::processEvents();
    return testing::AssertionSuccess();
}

bool JourneyWindow::waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    return MainThreadWait::until(done, int(limit.count()));
}

// Read longestStall() before a shot if it matters, since the reset at the end also discards stalls
// from before it.
void JourneyWindow::shoot(const QString &name)
{
    const QString folder = QStringLiteral(QUILLMERE_JOURNEY_SHOTS_DIR);
    QDir().mkpath(folder);
    const QImage image = m_window->grabWindow();
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    // Rendering is the test's own work, not the application's: it does not count as a stall.
    m_stalls->takeLongest();
}

std::chrono::milliseconds JourneyWindow::longestStall()
{
    return m_stalls->takeLongest();
}
