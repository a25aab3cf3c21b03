#pragma once

#include "core/FollowedObject.h"
#include "home/HomeController.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

// What the Help screen shows of the runtime snapshot and the diagnostics log, followed through the
// Home controller, and its tab and grid rules. Tints are names of the palette's colours.
class HelpScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(HomeController *state READ state WRITE setState NOTIFY stateChanged)
    // The raw values of the tabs, in segment order.
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(QString healthTint READ healthTint NOTIFY changed)
    Q_PROPERTY(QString badge READ badge NOTIFY changed)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed)
    // The four checks: {title, value, ok}.
    Q_PROPERTY(QVariantList statusLines READ statusLines NOTIFY changed)
    // The diagnostics log, or its placeholder while it is empty.
    Q_PROPERTY(QString logText READ logText NOTIFY changed)

public:
    explicit HelpScreenModel(QObject *parent = nullptr);

    HomeController *state() const { return m_state.get(); }
    void setState(HomeController *state);

    static QStringList tabs();
    QString healthTint() const;
    QString badge() const;
    QString statusTitle() const;
    QVariantList statusLines() const;
    QString logText() const;

    // The segment of a tab's raw value; the first tab for a text that names none.
    Q_INVOKABLE static int tabIndex(const QString &raw);
    Q_INVOKABLE static int guideColumns(double width);

signals:
    void stateChanged();
    void changed();

private:
    FollowedObject<HomeController> m_state{this};
};
