#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

class QQuickItem;
class QQuickWindow;
class QQmlEngine;
class StallWatch;

// The application's own window, created from its main document as the program creates it, and
// driven the way a user drives it: items found by their object names, pressed with the mouse where
// they are on screen, text typed key by key into the focused field. Each step can be saved as a PNG.
class JourneyWindow
{
public:
    // Creates the window (its start-up sequence included) with `engine`; fails the test when the
    // document cannot be created.
    explicit JourneyWindow(QQmlEngine &engine);
    ~JourneyWindow();

    QQuickWindow *window() const { return m_window.get(); }

    // The item named `name` that is on view (else a hidden namesake), below `root` or the window.
    QQuickItem *find(const QString &name, QQuickItem *root = nullptr) const;
    // Every item named `name` that is on view, in the order of the item tree.
    QList<QQuickItem *> findAll(const QString &name, QQuickItem *root = nullptr) const;
    // Every item on view whose name starts with `prefix`.
    QList<QQuickItem *> findPrefixed(const QString &prefix) const;
    // The text property of the item named `name` below `root`; empty when there is none.
    QString text(const QString &name, QQuickItem *root = nullptr) const;

    // Presses `item` with the mouse at its centre (a press the button's handlers see as a click).
    // A failure when it is missing, hidden, disabled or not inside the window: assert it at the
    // call (ASSERT_TRUE), so that a press that did not happen ends the test there.
    [[nodiscard]] testing::AssertionResult press(QQuickItem *item);
    [[nodiscard]] testing::AssertionResult press(const QString &name);
    // Gives `field` (or the text field inside it) the focus and types `text` into it; a failure
    // when it takes no text. Assert it at the call as well.
    [[nodiscard]] testing::AssertionResult type(QQuickItem *field, const QString &text);

    // Lets the main thread run until `done` holds; false when it still does not after `limit`.
    static bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit);

    // Renders the window into <shots folder>/<name>.png.
    void shoot(const QString &name);

    // The longest the main thread went without running a timer since the last call (or creation).
    std::chrono::milliseconds longestStall();

private:
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<StallWatch> m_stalls;
};
