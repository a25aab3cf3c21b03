// Every kind of pop-up the views open (menu pickers, menus, tool tips, calendars) is readable in
// both appearances: opened in the application's own window, each text it shows is measured against
// what is drawn behind it, the WCAG contrast ratio must reach what body text needs, and what is
// behind it must be dark in the dark appearance and light in the light one.
#include "ViewSources.h"
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Body text against its background; WCAG's level AA.
constexpr double bodyTextContrast = 4.5;
// The luminance between the two appearances' backgrounds: sRGB's middle grey.
constexpr double midGrey = 0.2;

double channelLuminance(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor &colour)
{
    return 0.2126 * channelLuminance(colour.redF()) + 0.7152 * channelLuminance(colour.greenF())
           + 0.0722 * channelLuminance(colour.blueF());
}

double contrastRatio(const QColor &first, const QColor &second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor over(const QColor &top, double alpha, const QColor &below)
{
    return QColor::fromRgbF(float(top.redF() * alpha + below.redF() * (1 - alpha)),
                            float(top.greenF() * alpha + below.greenF() * (1 - alpha)),
                            float(top.blueF() * alpha + below.blueF() * (1 - alpha)));
}

// What is drawn behind a text: the colour most of the pixels of its box have, the glyphs being few.
QColor backgroundBehind(const QImage &frame, const QRect &box)
{
    QHash<QRgb, int> counts;
    const QRect inside = box.intersected(frame.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[frame.pixel(x, y) | 0xff000000u];
    }
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    return QColor::fromRgb(common);
}

double effectiveOpacity(const QQuickItem *item)
{
    double opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

struct MeasuredText
{
    QString text;
    QColor colour;
    QColor background;
    double ratio = 0;
};

// Every text on view inside `popupItem`, with the colour it is drawn in and the one behind it.
void measureTexts(QQuickItem *item, const QRectF &popupBox, const QImage &frame, qreal scale,
                  QList<MeasuredText> &measured)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible() || child->opacity() == 0)
            continue;
        const bool isText = child->inherits("QQuickText") || child->inherits("QQuickTextEdit") || child->inherits("QQuickTextInput");
        const QString text = isText ? child->property("text").toString().trimmed() : QString();
        const QRectF box = child->mapRectToScene(QRectF(0, 0, child->width(), child->height()));
        // Disabled controls are exempt; a row scrolled out of the list is not drawn.
        if (!text.isEmpty() && child->isEnabled() && box.width() >= 1 && box.height() >= 1 && popupBox.contains(box.center())) {
            const QRect pixels = QRectF(box.topLeft() * scale, box.size() * scale).toAlignedRect();
            const QColor background = backgroundBehind(frame, pixels);
            const QColor colour = child->property("color").value<QColor>();
            const QColor drawn = over(colour, colour.alphaF() * effectiveOpacity(child), background);
            measured.append({text, colour, background, contrastRatio(drawn, background)});
        }
        measureTexts(child, popupBox, frame, scale, measured);
    }
}

// The first object named `name` that an item at or below `item` holds (a list's rows are items of
// the list, not its objects).
QObject *objectNamed(QQuickItem *item, const QString &name)
{
    if (QObject *found = item->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return found;
    for (QQuickItem *child : item->childItems()) {
        if (QObject *found = objectNamed(child, name))
            return found;
    }
    return nullptr;
}

struct PopupCase
{
    const char *name;
    // A document whose root has an `openAll()` that opens its pop-ups; those that are not its
    // children (a tool tip's shared one) it names as `shared`. Or a gallery page and the name of
    // the menu on it to open.
    const char *qml;
    const char *page = nullptr;
    const char *menu = nullptr;
};

const PopupCase popupCases[] = {
    // The list of a picker, its chosen row highlighted as the keyboard or the pointer leaves it.
    {"MenuPicker", R"(import QtQuick
        import Quillmere.Shell
        Item {
            function openAll() { picker.popup.open() }
            x: 40; y: 40; width: 260; height: 30
            MenuPicker {
                id: picker
                width: 260
                model: ["openrouter/openai/gpt-5.4-mini", "openrouter/qwen/qwen3.8-flash", "ollama/llama3.3"]
                currentIndex: 1
            }
        })"},
    {"FormMenuPicker", R"(import QtQuick
        import Quillmere.Automation
        Item {
            function openAll() { picker.popup.open() }
            x: 40; y: 40; width: 300; height: 36
            FormMenuPicker {
                id: picker
                width: 300
                model: [{text: "Main agent", value: "main"}, {text: "Researcher", value: "research"}]
                currentIndex: 0
            }
        })"},
    // A menu with a highlighted item, a checked one and a separator.
    {"ChatMenu", R"(import QtQuick
        import QtQuick.Controls
        import Quillmere.Chat
        Item {
            function openAll() { menu.popup(40, 40); menu.currentIndex = 1 }
            ChatMenu {
                id: menu
                MenuItem { text: "Rename" }
                MenuItem { text: "Move to Project" }
                MenuSeparator {}
                MenuItem { text: "Show tool calls"; checkable: true; checked: true }
            }
        })"},
    {"ToolTip", R"(import QtQuick
        import QtQuick.Controls
        import Quillmere.Shell
        Item {
            property QtObject shared: button.ToolTip.toolTip
            function openAll() { button.ToolTip.show("Choose the model for OpenClaw Chat") }
            x: 40; y: 40; width: 200; height: 40
            CompactGhostButton { id: button; text: "Model" }
        })"},
    {"DateTimeField", R"(import QtQuick
        import Quillmere.Shell
        Item {
            function openAll() { field.openCalendar() }
            x: 40; y: 40; width: 280; height: 36
            DateTimeField { id: field; width: 280 }
        })"},
    // A message's actions, on the transcript.
    {"ChatBubble", nullptr, "ChatTranscriptMessages", "actionsMenu"},
};

class PopupContrastTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        harness.setAppearance(appearance());
        QQmlComponent component(&harness.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/Main.qml")));
        // Only the window's drawing matters here; the start-up sequence would probe the machine.
        window.reset(qobject_cast<QQuickWindow *>(
            component.createWithInitialProperties({{QStringLiteral("runsStartup"), false}})));
        ASSERT_NE(window, nullptr) << component.errorString().toStdString();
        window->setProperty("appearance", appearance());
    }

    QString appearance() const { return QString::fromLatin1(GetParam()); }

    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    std::unique_ptr<QQuickWindow> window;
};

TEST_P(PopupContrastTest, EveryPopupTextIsReadable)
{
    for (const PopupCase &popupCase : popupCases) {
        SCOPED_TRACE(popupCase.name);
        QByteArray qml = popupCase.qml;
        if (popupCase.page) {
            QFile page(QStringLiteral(QUILLMERE_GALLERY_DIR "/") + QLatin1String(popupCase.page) + QStringLiteral(".qml"));
            ASSERT_TRUE(page.open(QIODevice::ReadOnly));
            qml = page.readAll();
        }
        QQmlComponent component(&harness.engine());
        component.setData(qml, QUrl(QStringLiteral("qrc:/viewtest/Popup.qml")));
        std::unique_ptr<QObject> created(component.create());
        auto *probe = qobject_cast<QQuickItem *>(created.get());
        ASSERT_NE(probe, nullptr) << component.errorString().toStdString();
        probe->setParentItem(window->contentItem());
        window->grabWindow();
        QList<QObject *> popups;
        if (popupCase.menu) {
            QObject *menu = objectNamed(probe, QLatin1String(popupCase.menu));
            // A menu made when first opened comes with its button's first press.
            if (!menu) {
                if (QObject *opener = objectNamed(probe, QStringLiteral("actionsButton")))
                    QMetaObject::invokeMethod(opener, "clicked");
                menu = objectNamed(probe, QLatin1String(popupCase.menu));
            }
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(QMetaObject::invokeMethod(menu, "open"));
            popups.append(menu);
        } else {
            ASSERT_TRUE(QMetaObject::invokeMethod(probe, "openAll"));
            if (auto *shared = probe->property("shared").value<QObject *>())
                popups.append(shared);
            for (QObject *child : probe->findChildren<QObject *>()) {
                if (child->inherits("QQuickPopup") && child->property("visible").toBool())
                    popups.append(child);
            }
        }
        const QImage frame = window->grabWindow();
        ASSERT_FALSE(popups.isEmpty());
        for (QObject *popup : popups) {
            ASSERT_NE(popup, nullptr);
            ASSERT_TRUE(popup->property("visible").toBool());
            // The pop-up's own item holds its background and its content.
            auto *background = popup->property("background").value<QQuickItem *>();
            ASSERT_TRUE(background && background->parentItem());
            QQuickItem *popupItem = background->parentItem();
            const QRectF popupBox = popupItem->mapRectToScene(QRectF(0, 0, popupItem->width(), popupItem->height()));
            QList<MeasuredText> texts;
            measureTexts(popupItem, popupBox, frame, frame.devicePixelRatio(), texts);
            EXPECT_FALSE(texts.isEmpty());
            for (const MeasuredText &text : texts) {
                const std::string shown = '"' + text.text.toStdString() + "\" in " + text.colour.name(QColor::HexArgb).toStdString()
                                          + " on " + text.background.name().toStdString();
                EXPECT_GE(text.ratio, bodyTextContrast) << shown;
                // Drawn in the window's appearance, not in the style's own light colours.
                EXPECT_EQ(relativeLuminance(text.background) < midGrey, appearance() == QLatin1String("dark")) << shown;
            }
            QMetaObject::invokeMethod(popup, "close");
        }
        window->grabWindow();
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// A bare menu of the controls library draws in the style's light colours whatever the appearance:
// every menu the views open is the one drawn in the palette (itself such a menu, alone).
TEST(PopupPaletteSourcesTest, EveryMenuIsThePaletteMenu)
{
    static const QRegularExpression bareMenu(QStringLiteral("(^|[^\\w.])Menu\\s*\\{"));
    qsizetype files = 0;
    const QStringList found = scanViewSources(
        [](const QString &path, const QString &source) {
            QStringList places;
            if (path.endsWith(QLatin1String("/chat/views/ChatMenu.qml")))
                return places;
            for (auto it = bareMenu.globalMatch(source); it.hasNext();)
                places.append(viewSourcePlace(path, source, it.next().capturedStart()));
            return places;
        },
        &files);
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Appearances, PopupContrastTest, ::testing::Values("dark", "light"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
