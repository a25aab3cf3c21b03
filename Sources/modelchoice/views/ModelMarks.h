#pragma once

#include "models/LocalModelMatch.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

// The marks local models are drawn with: the tile of a model family, the colour of a badge and of
// a fit, and the name a row shows. Colours are named by the palette property that draws them
// ("blue", "accent" …), so that they follow the appearance. Pure, and reachable from the views.
class ModelMarks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The tile of one model family.
    struct ModelFamilyMarkStyle
    {
        QString title;
        QString subtitle;
        QString foreground; // a palette colour name
        double backgroundOpacity = 0.14;
        std::optional<QString> symbol;

        friend bool operator==(const ModelFamilyMarkStyle &, const ModelFamilyMarkStyle &) = default;
        // The title's size in points: short titles are set larger.
        int titlePoints() const { return title.size() < 3 ? 13 : 9; }
    };

    // The family compared lower-cased and whole; any other family gets the generic mark.
    static ModelFamilyMarkStyle familyMarkStyle(const QString &family);
    // "slow" is orange before "new" and "performance" are purple; any other badge the accent.
    static QString installModelBadgeColor(const QString &badge);
    static QString localModelFitColor(LocalModelFit fit);
    // The name a row shows: " Q4_K_M" reads " GGUF".
    static QString installModelDisplayName(const QString &name);

    explicit ModelMarks(QObject *parent = nullptr);
    static ModelMarks *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // The views' forms: the style as title, subtitle, foreground, backgroundOpacity, symbol ("" for
    // none) and titlePoints.
    Q_INVOKABLE QVariantMap familyMark(const QString &family) const;
    Q_INVOKABLE QString badgeColor(const QString &badge) const { return installModelBadgeColor(badge); }
    Q_INVOKABLE QString displayName(const QString &name) const { return installModelDisplayName(name); }
};
