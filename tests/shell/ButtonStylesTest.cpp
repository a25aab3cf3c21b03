// The rules of the five button styles that hold without looking: sizes, which styles take the
// full width and which hug their label, one-line labels, and the pressed look; and the plain twins
// of three of them, which draw the same.

#include "shell/ObjectCount.h"
#include "shell/UI.h"
#include "shell/harness/ViewHarness.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Adds the imports that every snippet needs, so the body given has to be a single root item.
QByteArray document(const QByteArray &body)
{
    return QByteArrayLiteral("import QtQuick\nimport QtQuick.Layouts\nimport Quillmere.Shell\n") + body;
}

// The search covers descendants at any depth but not the view itself, so a button under test
// always sits inside some container. An unknown name gives null.
QQuickItem *child(QQuickItem *view, const char *name)
{
    return view->findChild<QQuickItem *>(QString::fromLatin1(name));
}

// The text item of a button's label.
QQuickItem *labelText(QQuickItem *button)
{
    // The text type has no public C++ class to cast to, so it is recognised by its exact class
    // name, and the first match in the item tree is taken.
    const auto items = button->findChildren<QQuickItem *>();
    for (QQuickItem *item : items) {
        if (qstrcmp(item->metaObject()->className(), "QQuickText") == 0)
            return item;
    }
    return nullptr;
}

class ButtonStylesTest : public ::testing::Test
{
protected:
    // Records the loading errors but still returns null on failure, so the callers assert on the
    // result before they look for a button in it.
    QQuickItem *show(const QByteArray &body, QSize size = {})
    {
        QQuickItem *view = harness.show(document(body), size);
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }

    // Declared before the harness so that it is already listening while the harness is built and
    // still there when it is destroyed.
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
};

TEST_F(ButtonStylesTest, SheetButtonsKeepTheirMinimumSizeEvenWhenSqueezed)
{
    // A one-word label is far narrower than the minimum; a layout narrower than the buttons
    // still gives each its minimum.
    QQuickItem *view = show(R"(RowLayout {
        width: 40
        SheetActionButton { objectName: "primary"; text: "OK"; primary: true }
        SheetActionButton { objectName: "neutral"; text: "OK" }
    })");
    ASSERT_NE(view, nullptr);
    QQuickItem *primary = child(view, "primary");
    QQuickItem *neutral = child(view, "neutral");
    // The two minimum widths add up to 302 in a layout of 40, so these values can only hold if the
    // buttons refuse to shrink.
    EXPECT_DOUBLE_EQ(primary->width(), 178);
    EXPECT_DOUBLE_EQ(primary->height(), 42);
    EXPECT_DOUBLE_EQ(neutral->width(), 124);
    EXPECT_DOUBLE_EQ(neutral->height(), 42);
    // The implicit size must carry the minimum as well, because that is what a container without a
    // width of its own goes by.
    EXPECT_DOUBLE_EQ(primary->implicitWidth(), 178);
    EXPECT_DOUBLE_EQ(neutral->implicitHeight(), 42);
}

TEST_F(ButtonStylesTest, SheetButtonsGrowPastTheMinimumForALongLabel)
{
    QQuickItem *view = show(R"(Row {
        SheetActionButton { objectName: "button"; text: "Create the scheduled job and run it now" }
    })");
    ASSERT_NE(view, nullptr);
    QQuickItem *button = child(view, "button");
    EXPECT_GT(button->width(), 178);
    // The 28 is the padding left and right of the label taken together: a label 300 wide gives a
    // button of 328.
    EXPECT_NEAR(button->width(), labelText(button)->implicitWidth() + 28, 1); // laid out in whole points
}

TEST_F(ButtonStylesTest, GhostAndPillButtonsFillTheWidthWhileTheOthersHugTheirLabel)
{
    QQuickItem *view = show(R"(ColumnLayout {
        width: 600
        CompactGhostButton { objectName: "ghost"; text: "Open" }
        PresetPillButton { objectName: "pill"; text: "Hourly" }
        CTAButton { objectName: "cta"; text: "Open" }
        CompactChatButton { objectName: "chat"; text: "Open" }
    })");
    ASSERT_NE(view, nullptr);
    // The snippet sets no layout properties on the buttons, so filling all 600 comes from the
    // style itself.
    EXPECT_DOUBLE_EQ(child(view, "ghost")->width(), 600);
    EXPECT_DOUBLE_EQ(child(view, "pill")->width(), 600);
    for (const char *name : {"cta", "chat"}) {
        QQuickItem *button = child(view, name);
        EXPECT_LT(button->width(), 200) << name;
        // Equality with the implicit width shows that the layout did not stretch the button at
        // all; the limit of 200 alone would let a small stretch pass.
        EXPECT_DOUBLE_EQ(button->width(), button->implicitWidth()) << name;
    }
    // The label sits in the middle of a wide button.
    QQuickItem *ghost = child(view, "ghost");
    QQuickItem *text = labelText(ghost);
    // The middle of the label is converted to the button's coordinates, since the text's own
    // position is relative to its parent inside the button. Half of 600 is 300.
    const QPointF centre = text->mapToItem(ghost, QPointF(text->width() / 2, text->height() / 2));
    EXPECT_NEAR(centre.x(), 300, 1);
    EXPECT_GE(child(view, "pill")->height(), 34);
}

TEST_F(ButtonStylesTest, PaddingAroundTheLabel)
{
    QQuickItem *view = show(R"(Row {
        CTAButton { objectName: "cta"; text: "Go" }
        CompactChatButton { objectName: "chat"; text: "Go" }
    })");
    ASSERT_NE(view, nullptr);
    QQuickItem *cta = child(view, "cta");
    // Widths and heights are laid out in whole points.
    EXPECT_NEAR(cta->width(), labelText(cta)->implicitWidth() + 52, 1);
    // Like the width above, the padding counts both sides together: a label 16 high makes a button
    // 44 high.
    EXPECT_NEAR(cta->height(), labelText(cta)->implicitHeight() + 28, 1);
    QQuickItem *chat = child(view, "chat");
    // The compact style has half the horizontal padding of the large one, 26 against 52, so a
    // label 20 wide gives 46 here and 72 there.
    EXPECT_NEAR(chat->width(), labelText(chat)->implicitWidth() + 26, 1);
    EXPECT_NEAR(chat->height(), labelText(chat)->implicitHeight() + 16, 1);
}

TEST_F(ButtonStylesTest, LongLabelsStayOnOneLineOnlyWhereTheStyleSaysSo)
{
    // The quotation marks are part of the value, because it is pasted into the QML as a finished
    // string literal.
    const QByteArray label = "\"Restart the gateway and check every messaging channel again\"";
    struct Case
    {
        const char *style;
        bool singleLine;
    };
    for (const Case &c : {Case{"CTAButton", false}, Case{"CompactGhostButton", false}, Case{"CompactChatButton", true},
                          Case{"SheetActionButton", true}, Case{"PresetPillButton", true}}) {
        // A plain item as parent leaves the width of 220 alone, where a layout could change it.
        // The label is too long for that width, so each style has to either wrap or cut it.
        QQuickItem *view = show("Item { " + QByteArray(c.style) + " { objectName: \"button\"; width: 220; text: " + label + " } }",
                                QSize(300, 200));
        ASSERT_NE(view, nullptr) << c.style;
        QQuickItem *text = labelText(child(view, "button"));
        // Both checks use the same flag because the two results exclude each other here: a
        // one-line style cuts the label short, while the others break it over several lines and
        // lose nothing.
        EXPECT_EQ(text->property("lineCount").toInt() == 1, c.singleLine) << c.style;
        EXPECT_EQ(text->property("truncated").toBool(), c.singleLine) << c.style;
    }
}

TEST_F(ButtonStylesTest, PressingShrinksAndDimsEachStyleByItsOwnAmount)
{
    struct Case
    {
        const char *style;
        double scale;
        double opacity;
    };
    // The pill is the exception in the table: its scale stays at 1.0, so it dims without
    // shrinking.
    for (const Case &c : {Case{"CTAButton", 0.985, 0.94}, Case{"CompactChatButton", 0.985, 0.94},
                          Case{"CompactGhostButton", 0.985, 0.92}, Case{"SheetActionButton", 0.985, 0.86},
                          Case{"PresetPillButton", 1.0, 0.88}}) {
        QQuickItem *view = show("Row { " + QByteArray(c.style) + " { objectName: \"button\"; text: \"Go\" } }");
        ASSERT_NE(view, nullptr) << c.style;
        QQuickItem *button = child(view, "button");
        // The resting values are checked first, so that the numbers below are known to come from
        // the press.
        EXPECT_DOUBLE_EQ(button->scale(), 1.0) << c.style;
        EXPECT_DOUBLE_EQ(button->opacity(), 1.0) << c.style;
        // Setting the property takes the place of a real press. The values are read straight
        // afterwards with no frame in between, so the look has to change at once; an animated
        // change would still show the old scale.
        button->setProperty("down", true);
        EXPECT_NEAR(button->scale(), c.scale, 1e-9) << c.style;
        EXPECT_NEAR(button->opacity(), c.opacity, 1e-9) << c.style;
        // Shrinking around the centre keeps the button in place; any other origin would make it
        // shift when pressed.
        EXPECT_EQ(button->transformOrigin(), QQuickItem::Center) << c.style;
    }
    // The two styles of actions that wait for a state fade while disabled.
    for (const char *style : {"CTAButton", "CompactChatButton"}) {
        // The button is disabled from the moment it is created, so this covers the starting state,
        // not a change to it.
        QQuickItem *view = show("Row { " + QByteArray(style) + " { objectName: \"button\"; text: \"Go\"; enabled: false } }");
        ASSERT_NE(view, nullptr) << style;
        EXPECT_NEAR(child(view, "button")->opacity(), 0.45, 1e-9) << style;
    }
    // The log covers the whole test, so a warning from any of the views shown above fails it here.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ButtonStylesTest, AppearanceRecoloursTheNeutralLookButNotThePrimaryOne)
{
    struct Look
    {
        QColor fill, stroke, label;
    };
    // Copies the colours out of the button's background and label. Since they are copies, a look
    // taken in one appearance stays as it was when the next one is set.
    const auto lookOf = [](QQuickItem *button) {
        const auto *surface = button->property("background").value<QQuickItem *>();
        const auto *label = button->property("contentItem").value<QQuickItem *>();
        return Look{surface->property("fill").value<QColor>(), surface->property("stroke").value<QColor>(),
                    label->property("color").value<QColor>()};
    };
    for (const char *style : {"CTAButton", "CompactChatButton", "SheetActionButton", "PresetPillButton"}) {
        // The pill names its chosen state differently from the other styles, so the property to
        // write into the snippet depends on the style.
        const QByteArray chosen = qstrcmp(style, "PresetPillButton") == 0 ? "selected" : "primary";
        QQuickItem *view = show("Row { " + QByteArray(style) + " { objectName: \"primary\"; text: \"Go\"; " + chosen +
                                ": true }\n" + QByteArray(style) + " { objectName: \"neutral\"; text: \"Go\" } }");
        ASSERT_NE(view, nullptr) << style;
        // The same view is kept through both appearances, so the colours have to follow the change
        // in living buttons, not only be right when a button is created.
        harness.setAppearance(QStringLiteral("dark"));
        const Look primaryDark = lookOf(child(view, "primary"));
        const Look neutralDark = lookOf(child(view, "neutral"));
        harness.setAppearance(QStringLiteral("light"));
        const Look primaryLight = lookOf(child(view, "primary"));
        const Look neutralLight = lookOf(child(view, "neutral"));

        // Read once, while the light appearance is set, and compared with both looks, so the
        // accent itself has to be the same in dark and light.
        const QColor accent = harness.palette().accent();
        for (const Look &look : {primaryDark, primaryLight}) {
            EXPECT_EQ(look.fill, accent) << style;
            EXPECT_EQ(look.stroke, accent) << style;
            EXPECT_EQ(look.label, QColor(Qt::white)) << style;
        }
        EXPECT_NE(neutralDark.fill, neutralLight.fill) << style;
        EXPECT_NE(neutralDark.label, neutralLight.label) << style;
        // The palette answers for the appearance set last, which is light, so only the light label
        // can be compared with it.
        EXPECT_EQ(neutralLight.label, harness.palette().text()) << style;
        // The call-to-action's neutral border is the same faint black in both appearances.
        if (qstrcmp(style, "CTAButton") == 0) {
            EXPECT_EQ(neutralDark.stroke, QColor::fromRgbF(0, 0, 0, 0.12f));
            EXPECT_EQ(neutralLight.stroke, neutralDark.stroke);
        } else {
            EXPECT_NE(neutralDark.stroke, neutralLight.stroke) << style;
        }
    }
}

// Screens hold many buttons: each style is a handful of items, its shadow drawn by one of them. The
// shadow still falls under the button, darkest by its edge and fading away from it; a style without
// one leaves the background as it is.
TEST_F(ButtonStylesTest, EachStyleIsAFewItemsAndItsShadowFadesBelowIt)
{
    struct Row
    {
        const char *style;
        bool shadow;
    };
    // The pill stands for a style without a shadow and must come out as flat background under the
    // same sampling.
    for (const Row &row : {Row{"CTAButton", true}, Row{"CompactGhostButton", true}, Row{"PresetPillButton", false}}) {
        QQuickItem *view = show("Rectangle { width: 300; height: 120; color: \"white\"\n"
                                "    " + QByteArray(row.style) + " { objectName: \"button\"; x: 40; y: 30; width: 200; text: \"Go\" } }");
        ASSERT_NE(view, nullptr) << row.style;
        QQuickItem *button = child(view, "button");
        // The limit counts everything objectCount finds for one button. An item added to a style
        // counts against it on every screen that uses the style.
        EXPECT_LE(objectCount(button), 11) << row.style;

        const QImage image = harness.render();
        // The image is addressed in scene coordinates, so the button's rectangle is converted
        // before any pixel is picked.
        const QRectF box = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        const int x = int(box.center().x());
        // All samples are taken in the column through the middle of the button, away from its
        // rounded corners, and differ only in height.
        const auto lightness = [&](qreal y) { return QColor(image.pixel(x, int(y))).lightness(); };
        // Taken far enough down to be clear of the shadow. With the button at y 30 in a rectangle
        // 120 high, the sample lies inside it only while the button is lower than 50.
        const int background = lightness(box.bottom() + 40);
        if (row.shadow) {
            EXPECT_LT(lightness(box.bottom() + 1), background) << row.style;
            // Being darker than the background would also fit a flat band, so a second sample two
            // pixels further down has to be lighter than the one at the edge.
            EXPECT_LT(lightness(box.bottom() + 1), lightness(box.bottom() + 3)) << row.style;
        } else {
            EXPECT_EQ(lightness(box.bottom() + 2), background) << row.style;
        }
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The window's first screen draws three of the styles on the plain button, before the controls
// library loads: each twin draws, pixel for pixel, what its style draws, in each appearance, at
// rest, pressed, chosen, and with an icon.
TEST_F(ButtonStylesTest, EachPlainTwinDrawsWhatItsStyleDraws)
{
    struct Twin
    {
        const char *style;
        const char *plain;
        // Pasted unchanged into both the style and its twin, so only properties that both types
        // have can be used here.
        const char *properties;
    };
    const Twin twins[] = {
        {"CTAButton", "PlainCTAButton", "text: \"Control Center\""},
        {"CTAButton", "PlainCTAButton", "text: \"Refresh\"; symbol: \"arrow.clockwise\"; primary: true"},
        {"CTAButton", "PlainCTAButton", "text: \"Refresh\"; primary: true; down: true"},
        {"CTAButton", "PlainCTAButton", "text: \"Refresh\"; enabled: false"},
        {"PresetPillButton", "PlainPresetPillButton", "text: \"Essentials\"; selected: true; width: 110"},
        {"PresetPillButton", "PlainPresetPillButton", "text: \"Advanced\"; width: 110; down: true"},
        {"CompactGhostButton", "PlainCompactGhostButton", "text: \"Refresh\"; symbol: \"arrow.clockwise\"; width: 100"},
        {"CompactGhostButton", "PlainCompactGhostButton", "text: \"Copy\"; symbol: \"doc.on.doc\"; width: 100; down: true"},
    };
    // Draws one button at a fixed place on a card-coloured ground and returns the frame with the
    // button's size. Both are values, so they stay usable after the next call shows another view.
    // A view that fails to load gives a null image and an empty size.
    const auto draw = [&](const char *type, const char *properties) {
        QQuickItem *view = show("Rectangle { width: 260; height: 90; color: UI.card\n    " + QByteArray(type) +
                                " { objectName: \"button\"; x: 30; y: 25; " + properties + " } }");
        EXPECT_NE(view, nullptr) << type;
        return view ? std::make_pair(harness.render(), child(view, "button")->size()) : std::make_pair(QImage(), QSizeF());
    };
    for (const char *appearance : {"dark", "light"}) {
        // Set before the buttons are made, so every drawing in the round starts out in this
        // appearance.
        harness.setAppearance(QString::fromLatin1(appearance));
        for (const Twin &twin : twins) {
            // Names the twin, its properties and the appearance in any failure of this round,
            // including those recorded inside the drawing function.
            SCOPED_TRACE(std::string(twin.plain) + " { " + twin.properties + " } in " + appearance);
            const auto [styled, styledSize] = draw(twin.style, twin.properties);
            const auto [plain, plainSize] = draw(twin.plain, twin.properties);
            // Compared apart from the pixels, since a difference in size may lie in an area that
            // draws nothing.
            EXPECT_EQ(plainSize, styledSize);
            // Two null images compare as equal, so if both drawings failed the comparison alone
            // would pass; the null check rules that out.
            EXPECT_TRUE(!plain.isNull() && plain == styled);
        }
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
