// The running window's layout at its smallest size and at its default size.
#include "platform/HostSystem.h"
#include "shell/InstallerViewModel.h"
#include "shell/MainWindowFixture.h"
#include "shell/StorageRecoveryModel.h"
#include "shell/harness/KanbanGalleryStates.h"
#include "shell/harness/ViewHarness.h"
#include "support/MainThreadWait.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDataStream>
#include <QtCore/QMetaEnum>
#include <QtCore/QThreadPool>
#include <QtGui/QFontMetricsF>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WindowLayoutTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(skipToDashboard());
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

    // A screen eases in when first shown (the sidebar slides, a transcript eases to its end, rows
    // arrive a frame later); read it once it stands still: three frames in a row in which no
    // shown item moved, resized, appeared or faded, within the second the old fixed wait gave.
    // Drawing a frame is what costs, so a still screen is not drawn forty times.
    void settle()
    {
        QByteArray previous;
        int stillFrames = 0;
        for (int round = 0; round < 40 && stillFrames < 3; ++round) {
            QTest::qWait(25);
            window->grabWindow();
            const QByteArray now = layoutFingerprint();
            stillFrames = now == previous ? stillFrames + 1 : 0;
            previous = now;
        }
    }
    // Where every shown item stands, as bytes: equal bytes, an unmoved screen.
    QByteArray layoutFingerprint() const
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *parent) {
            for (QQuickItem *child : parent->childItems()) {
                if (!child->isVisible())
                    continue;
                out << child->mapRectToScene(QRectF(0, 0, child->width(), child->height())) << child->opacity()
                    << child->implicitWidth() << child->implicitHeight();
                walk(child);
            }
        };
        walk(window->contentItem());
        return bytes;
    }
    // The scene box of the one shown item named `name`.
    QRectF box(const QString &name)
    {
        const QList<QRectF> found = boxes(name);
        EXPECT_EQ(found.size(), 1) << name.toStdString();
        return found.value(0);
    }
    static bool contains(const QRectF &outer, const QRectF &inner)
    {
        return inner.left() >= outer.left() - 0.5 && inner.right() <= outer.right() + 0.5;
    }
    void dump(const QString &name)
    {
        if (!qEnvironmentVariableIsEmpty("LAYOUT_SHOTS"))
            window->grabWindow().save(qEnvironmentVariable("LAYOUT_SHOTS") + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

};

// The uninstall centre's switches stand in one column, whatever the texts beside them, and
// switching items on (which shows what each removes) moves none of them sideways.
TEST_F(WindowLayoutTest, TheUninstallSwitchesStandInOneColumnThatNeverMoves)
{
    state->core()->setScreen(InstallerViewModel::Screen::UninstallCenter);
    window->grabWindow();
    QThreadPool::globalInstance()->waitForDone();
    // Six items; Homebrew's is shown only where Homebrew is the way to install.
    const qsizetype rows = platform::hostIsMacOS() ? 6 : 5;
    for (const QSize size : {QSize(1100, 760), QSize(1440, 920)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        state->install()->setHasLMStudioInstalled(true);
        state->install()->setHasOpenClawInstalled(true);
        state->install()->setHasNodeInstalled(true);
        state->install()->setHasConfigCacheInstalled(true);
        state->install()->setUninstallOpenClawSelected(false);
        state->install()->setUninstallNodeSelected(false);
        const QList<QRectF> idle = boxes(QStringLiteral("switch"));
        ASSERT_EQ(idle.size(), rows);
        for (const QRectF &box : idle)
            EXPECT_EQ(box.right(), idle.first().right());
        state->install()->setUninstallOpenClawSelected(true);
        state->install()->setUninstallNodeSelected(true);
        const QList<QRectF> selected = boxes(QStringLiteral("switch"));
        ASSERT_EQ(selected.size(), rows);
        for (qsizetype index = 0; index < selected.size(); ++index) {
            EXPECT_EQ(selected[index].left(), idle[index].left()) << index;
            EXPECT_EQ(selected[index].width(), idle[index].width()) << index;
        }
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The chat header keeps its title, pills, view controls and the status inside the card at the
// narrowest window and at the default size, in both header forms and both appearances; the longest
// statuses the chat says read whole, uncut.
TEST_F(WindowLayoutTest, TheChatHeaderStaysInsideItsCardAndItsStatusReadsWhole)
{
    state->core()->setScreen(InstallerViewModel::Screen::Chat);
    window->grabWindow();
    QThreadPool::globalInstance()->waitForDone();
    const QStringList statuses{QStringLiteral("Waiting for a slow Gateway (3 of 12)..."),
                               QStringLiteral("Gateway needs attention"),
                               QStringLiteral("Update or reinstall Quillmere to restore its repair resources")};
    for (const char *appearance : {"dark", "light"}) {
        window->setProperty("appearance", QString::fromLatin1(appearance));
        for (const bool local : {false, true}) {
            for (const QSize size : {QSize(1100, 760), QSize(1440, 920)}) {
                for (const QString &status : statuses) {
                    SCOPED_TRACE(testing::Message() << size.width() << (local ? " local " : " cloud ") << appearance << " "
                                                    << status.toStdString());
                    window->resize(size);
                    state->models()->setInferenceMode(local ? InstallerViewModel::InferenceMode::Local
                                                            : InstallerViewModel::InferenceMode::Cloud);
                    // A screen eases in (and says its own status as it appears); a status changes at once.
                    if (status == statuses.constFirst())
                        settle();
                    state->chat()->setChatStatus(status);
                    dump(QStringLiteral("chat-%1-%2-%3").arg(size.width()).arg(local ? QStringLiteral("local") : QStringLiteral("cloud"),
                                                             QString::fromLatin1(appearance)));
                    const QRectF header = box(QStringLiteral("chatHeader"));
                    ASSERT_GT(header.width(), 0);
                    for (const QString &name : {QStringLiteral("screenTitle"), QStringLiteral("modePill"),
                                                QStringLiteral("chatViewControls"),
                                                local ? QStringLiteral("localModelPicker") : QStringLiteral("chatModelPicker"),
                                                QStringLiteral("chatStatusText"), QStringLiteral("chatStatusIcon")})
                        EXPECT_TRUE(contains(header, box(name)))
                            << name.toStdString() << " ends at " << box(name).right() << " past " << header.right();
                    QQuickItem *text = viewtest::findShownItem(window->contentItem(), QStringLiteral("chatStatusText"));
                    ASSERT_NE(text, nullptr);
                    EXPECT_FALSE(text->property("truncated").toBool()) << "cut at " << text->width() << " points";
                    EXPECT_EQ(text->property("text").toString(), status);
                }
            }
        }
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The storage sheet's amounts stand clear of its scroll bar at the window's smallest size.
TEST_F(WindowLayoutTest, TheStorageSheetsAmountsStandClearOfItsScrollBar)
{
    window->resize(QSize(1100, 760));
    StorageRecoveryModel *storage = state->storageRecoveryModel();
    state->recovery()->setShowStorageRecovery(true);
    ASSERT_TRUE(MainThreadWait::until([storage] { return !storage->busy(); }));
    settle();
    dump(QStringLiteral("storage-sheet"));
    const QRectF bar = box(QStringLiteral("storageScrollBar"));
    ASSERT_GT(bar.width(), 0);
    const QRectF estimate = box(QStringLiteral("repairEstimate"));
    ASSERT_GT(estimate.width(), 0);
    EXPECT_LE(estimate.right(), bar.left()) << "the estimate ends at " << estimate.right() << ", the bar begins at " << bar.left();
    for (const QRectF &title : boxes(QStringLiteral("amountTitle")))
        EXPECT_LE(title.right(), bar.left());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The preview's address reads whole beside its five buttons at both sizes.
TEST_F(WindowLayoutTest, ThePreviewAddressReadsWhole)
{
    state->core()->setScreen(InstallerViewModel::Screen::Developer);
    window->grabWindow();
    QThreadPool::globalInstance()->waitForDone();
    for (const QSize size : {QSize(1100, 760), QSize(1440, 920)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        dump(QStringLiteral("developer-%1").arg(size.width()));
        QQuickItem *shown = viewtest::findShownItem(window->contentItem(), QStringLiteral("previewAddressShown"));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->property("text").toString(), QStringLiteral("http://localhost:5173"));
        // Cut, if at all, on the scheme's side: the host and port always fit.
        EXPECT_EQ(shown->property("elide").toInt(), int(Qt::ElideLeft));
        const QFontMetricsF metrics(shown->property("font").value<QFont>());
        EXPECT_GE(shown->width(), metrics.horizontalAdvance(QStringLiteral("\u2026localhost:5173")));
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// A card's controls and badges never lie on one another or past the card: where the column is too
// narrow for its actions in one line, they flow onto the next, and a badge is cut to the card.
TEST_F(WindowLayoutTest, TheCardActionsFitTheirCard)
{
    viewtest::KanbanGalleryStates states;
    states.showCards(state);
    state->core()->setScreen(InstallerViewModel::Screen::Kanban);
    window->grabWindow();
    QThreadPool::globalInstance()->waitForDone();
    const QStringList actions = {QStringLiteral("moveLeftButton"), QStringLiteral("runNowButton"), QStringLiteral("startButton"),
                                 QStringLiteral("scheduleButton"), QStringLiteral("moveRightButton"), QStringLiteral("editButton"),
                                 QStringLiteral("removeButton"), QStringLiteral("stateBadge"), QStringLiteral("priorityBadge"),
                                 QStringLiteral("agentBadge"), QStringLiteral("deliveryBadge")};
    for (const QSize size : {QSize(1100, 760), QSize(1440, 920)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        dump(QStringLiteral("board-%1").arg(size.width()));
        int tiles = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *parent) {
            for (QQuickItem *child : parent->childItems()) {
                if (!child->isVisible())
                    continue;
                if (!child->objectName().startsWith(QStringLiteral("kanbanCard_"))) {
                    walk(child);
                    continue;
                }
                ++tiles;
                const QRectF card = child->mapRectToScene(QRectF(0, 0, child->width(), child->height()));
                QList<QRectF> shown;
                for (const QString &name : actions) {
                    QQuickItem *action = viewtest::findShownItem(child, name);
                    if (!action || !action->isVisible())
                        continue;
                    const QRectF box = action->mapRectToScene(QRectF(0, 0, action->width(), action->height()));
                    EXPECT_TRUE(card.contains(box)) << child->objectName().toStdString() << " " << name.toStdString();
                    for (const QRectF &other : shown)
                        EXPECT_FALSE(box.adjusted(0.5, 0.5, -0.5, -0.5).intersects(other)) << child->objectName().toStdString() << " " << name.toStdString();
                    shown.append(box);
                }
                EXPECT_GE(shown.size(), 4) << child->objectName().toStdString();
            }
        };
        walk(window->contentItem());
        EXPECT_GT(tiles, 0);
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// At the window's smallest size nothing of any screen runs past the window's right edge: what is
// too wide for its place is cut inside it (with its whole text at hand) or wraps.
TEST_F(WindowLayoutTest, NoScreenRunsPastTheSmallestWindow)
{
    viewtest::KanbanGalleryStates states;
    states.showCards(state);
    window->resize(QSize(1100, 760));
    const QMetaEnum screens = QMetaEnum::fromType<InstallerViewModel::Screen>();
    for (int index = 0; index < screens.keyCount(); ++index) {
        const auto screen = InstallerViewModel::Screen(screens.value(index));
        SCOPED_TRACE(screens.key(index));
        state->core()->setScreen(screen);
        settle();
        QThreadPool::globalInstance()->waitForDone();
        settle();
        dump(QStringLiteral("smallest-%1").arg(QString::fromLatin1(screens.key(index))));
        const qreal edge = window->contentItem()->width() + 1;
        QStringList past;
        // Each shown item as far as its clipping ancestors let it be seen.
        std::function<void(QQuickItem *, QRectF)> walk = [&](QQuickItem *parent, const QRectF &visibleArea) {
            for (QQuickItem *child : parent->childItems()) {
                if (!child->isVisible() || child->opacity() <= 0 || child->width() <= 0 || child->height() <= 0)
                    continue;
                const QRectF box = child->mapRectToScene(QRectF(0, 0, child->width(), child->height()));
                const QRectF seen = box.intersected(visibleArea);
                if (!seen.isEmpty() && seen.right() > edge)
                    past.append(QStringLiteral("%1 (%2) ends at %3").arg(child->objectName(), QString::fromLatin1(child->metaObject()->className())).arg(seen.right()));
                walk(child, child->clip() ? seen : visibleArea);
            }
        };
        walk(window->contentItem(), QRectF(QPointF(-1e6, -1e6), QPointF(1e6, 1e6)));
        EXPECT_TRUE(past.isEmpty()) << past.mid(0, 8).join(QLatin1Char('\n')).toStdString();
    }
}

// The request column holds its header, status and composer inside its own card at both sizes,
// with the projects column and the sign-in usage shown (the widest header), and leaves the
// preview more than a sliver.
TEST_F(WindowLayoutTest, TheDeveloperRequestColumnKeepsItsStatusBesideThePreview)
{
    const DeveloperProject project = setSiteProject(QStringLiteral("6F1C2E1A-0000-4000-8000-000000000003"));
    state->developer()->setSelectedDeveloperProjectID(project.id);
    state->developer()->setDeveloperProjectsPanelVisible(true);
    state->models()->setInferenceMode(InstallerViewModel::InferenceMode::OAuth);
    state->core()->setScreen(InstallerViewModel::Screen::Developer);
    window->grabWindow();
    QThreadPool::globalInstance()->waitForDone();
    state->chat()->setChatStatus(QStringLiteral("Checking setup..."));
    for (const QSize size : {QSize(1100, 760), QSize(1440, 920)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        dump(QStringLiteral("developer-request-%1").arg(size.width()));
        const QRectF panel = box(QStringLiteral("developerChatPanel"));
        for (const QString &name : {QStringLiteral("developerChatStatus"), QStringLiteral("developerModelPicker"),
                                    QStringLiteral("freshContextSwitch"), QStringLiteral("developerSendButton")})
            EXPECT_TRUE(contains(panel, box(name))) << name.toStdString() << " ends at " << box(name).right() << " past " << panel.right();
        EXPECT_GE(box(QStringLiteral("developerSideColumn")).width(), 120);
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
