// The running window's layout at its smallest size and at its default size.
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtCore/QThreadPool>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WindowLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QQmlComponent component(&harness.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/Main.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties({{QStringLiteral("runsStartup"), false}})));
        ASSERT_NE(window, nullptr) << component.errorString().toStdString();
        state = &harness.state();
        ASSERT_TRUE(QMetaObject::invokeMethod(viewtest::findShownItem(window->contentItem(), QStringLiteral("skipToDashboard")), "clicked"));
    }
    // The scene box of every shown item named `name`, in tree order, once the layouts have settled.
    QList<QRectF> boxes(const QString &name)
    {
        for (int frame = 0; frame < 4; ++frame)
            window->grabWindow();
        QList<QRectF> found;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *parent) {
            for (QQuickItem *child : parent->childItems()) {
                if (!child->isVisible())
                    continue;
                if (child->objectName() == name)
                    found.append(child->mapRectToScene(QRectF(0, 0, child->width(), child->height())));
                walk(child);
            }
        };
        walk(window->contentItem());
        return found;
    }

    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    std::unique_ptr<QQuickWindow> window;
    InstallerViewModel *state = nullptr;
};

// The uninstall centre's switches stand in one column, whatever the texts beside them, and
// switching items on (which shows what each removes) moves none of them sideways.
TEST_F(WindowLayoutTest, TheUninstallSwitchesStandInOneColumnThatNeverMoves)
{
    state->setScreen(InstallerViewModel::Screen::UninstallCenter);
    window->grabWindow();
    QThreadPool::globalInstance()->waitForDone();
    for (const QSize size : {QSize(1100, 760), QSize(1440, 920)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        state->setHasLMStudioInstalled(true);
        state->setHasOpenClawInstalled(true);
        state->setHasNodeInstalled(true);
        state->setHasConfigCacheInstalled(true);
        state->setUninstallOpenClawSelected(false);
        state->setUninstallNodeSelected(false);
        const QList<QRectF> idle = boxes(QStringLiteral("switch"));
        ASSERT_EQ(idle.size(), 6);
        for (const QRectF &box : idle)
            EXPECT_EQ(box.right(), idle.first().right());
        state->setUninstallOpenClawSelected(true);
        state->setUninstallNodeSelected(true);
        const QList<QRectF> selected = boxes(QStringLiteral("switch"));
        ASSERT_EQ(selected.size(), 6);
        for (qsizetype index = 0; index < selected.size(); ++index) {
            EXPECT_EQ(selected[index].left(), idle[index].left()) << index;
            EXPECT_EQ(selected[index].width(), idle[index].width()) << index;
        }
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
