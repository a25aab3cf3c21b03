/*
 * Holds the light or dark choice and works out the palette from it on request. setAppearance
 * stores the name, derives one flag from it and signals; each colour getter except accent then
 * picks between its two values by that flag. The rounded font family does not depend on the
 * appearance.
 */
#include "shell/UI.h"

#include <QtGui/QFontDatabase>

namespace {

QColor rgb(float red, float green, float blue, float alpha = 1.0f)
{
    return QColor::fromRgbF(red, green, blue, alpha);
}

} // namespace

UI::UI(QObject *parent)
    : QObject(parent)
{
}

UI *UI::create(QQmlEngine *, QJSEngine *)
{
    // One palette per engine; the engine owns it.
    return new UI;
}

void UI::setAppearance(const QString &appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    // The match is exact: "Light" or an empty string gives dark. Going from "dark" to another such
    // name still signals, though the colours stay the same.
    m_dark = appearance != QLatin1String("light");
    emit appearanceChanged();
}

// In each pair the light appearance's colour comes first, the dark one's second.
QColor UI::bg() const { return adaptive(rgb(0.95f, 0.95f, 0.94f), rgb(0.05f, 0.05f, 0.05f)); }
QColor UI::bg2() const { return adaptive(rgb(0.94f, 0.94f, 0.93f), rgb(0.08f, 0.08f, 0.08f)); }
QColor UI::card() const { return adaptive(rgb(0.97f, 0.97f, 0.96f), rgb(0.12f, 0.12f, 0.12f)); }
QColor UI::cardSoft() const { return adaptive(rgb(0.98f, 0.98f, 0.97f), rgb(0.16f, 0.16f, 0.16f)); }
QColor UI::accent() const { return rgb(1.0f, 0.3f, 0.24f); }
QColor UI::text() const { return adaptive(rgb(0.12f, 0.17f, 0.28f), rgb(0.93f, 0.93f, 0.91f)); }
QColor UI::muted() const { return adaptive(rgb(0.37f, 0.45f, 0.57f), rgb(0.62f, 0.62f, 0.60f)); }
// Lines are translucent, black at 0.10 on light and white at 0.12 on dark, so they tint whatever
// they are drawn over.
QColor UI::line() const { return adaptive(rgb(0, 0, 0, 0.10f), rgb(1, 1, 1, 0.12f)); }
QColor UI::lineSoft() const { return adaptive(rgb(0, 0, 0, 0.06f), rgb(1, 1, 1, 0.08f)); }

// The channels from here on are whole numbers from 0 to 255, not the fractions from 0 to 1 that
// rgb takes.
QColor UI::green() const { return adaptive(QColor(52, 199, 89), QColor(48, 209, 88)); }
QColor UI::blue() const { return adaptive(QColor(0, 122, 255), QColor(10, 132, 255)); }
QColor UI::orange() const { return adaptive(QColor(255, 149, 0), QColor(255, 159, 10)); }
QColor UI::red() const { return adaptive(QColor(255, 59, 48), QColor(255, 69, 58)); }
QColor UI::purple() const { return adaptive(QColor(175, 82, 222), QColor(191, 90, 242)); }
QColor UI::yellow() const { return adaptive(QColor(255, 204, 0), QColor(255, 214, 10)); }
QColor UI::gray() const { return adaptive(QColor(142, 142, 147), QColor(152, 152, 157)); }
QColor UI::teal() const { return adaptive(QColor(48, 176, 199), QColor(64, 200, 224)); }
QColor UI::indigo() const { return adaptive(QColor(88, 86, 214), QColor(94, 92, 230)); }

// The first call's answer is kept for the whole process, in step with the property being CONSTANT.
// The font database needs the QGuiApplication to exist by then.
QString UI::roundedFamily() const
{
    // macOS ships the rounded design of its system font under these names; elsewhere there is
    // none, and the system font stands in.
    static const QString family = [] {
        // The order is the preference: the first installed name wins.
        for (const QString &candidate : {QStringLiteral("SF Pro Rounded"), QStringLiteral("SF Compact Rounded")}) {
            if (QFontDatabase::hasFamily(candidate))
                return candidate;
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}
