#pragma once

#include "core/FollowedObject.h"
#include "updates/UpdateScreenRules.h"
#include "updates/UpdatesController.h"

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

// What the Updates screen and its three panels show, derived from the updates controller whenever
// one of the fields it reads changes, and what its buttons call. Tints are names of the
// palette's colours.
class UpdatesScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(UpdatesController *state READ state WRITE setState NOTIFY stateChanged)

    // Header
    Q_PROPERTY(QString statusPillText READ statusPillText NOTIFY changed)
    Q_PROPERTY(QString statusPillTint READ statusPillTint NOTIFY changed)
    // Safety panel
    Q_PROPERTY(QString riskLabel READ riskLabel NOTIFY changed)
    Q_PROPERTY(QString riskIcon READ riskIcon NOTIFY changed)
    Q_PROPERTY(QString riskTint READ riskTint NOTIFY changed)
    Q_PROPERTY(QVariantList safetyRows READ safetyRows NOTIFY changed)
    // Group cards, version rows and the change plan
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QVariantList versionRows READ versionRows NOTIFY changed)
    Q_PROPERTY(QString summaryStatus READ summaryStatus NOTIFY changed)
    Q_PROPERTY(QString summaryTint READ summaryTint NOTIFY changed)
    Q_PROPERTY(QVariantList planRows READ planRows NOTIFY changed)
    // Buttons and the live log
    Q_PROPERTY(QString updateCaption READ updateCaption NOTIFY changed)
    Q_PROPERTY(bool updateEnabled READ updateEnabled NOTIFY changed)
    Q_PROPERTY(bool checkEnabled READ checkEnabled NOTIFY changed)
    Q_PROPERTY(QString liveLogPlaceholder READ liveLogPlaceholder CONSTANT)

public:
    explicit UpdatesScreenModel(QObject *parent = nullptr);

    UpdatesController *state() const { return m_state.get(); }
    void setState(UpdatesController *state);

    QString statusPillText() const { return UpdateScreenRules::statusPillText(inputs()); }
    QString statusPillTint() const { return UpdateScreenRules::statusPillTint(inputs()); }
    QString riskLabel() const { return UpdateScreenRules::risk(inputs()).label; }
    QString riskIcon() const { return UpdateScreenRules::risk(inputs()).icon; }
    QString riskTint() const { return UpdateScreenRules::risk(inputs()).tint; }
    QVariantList safetyRows() const;
    QVariantList cards() const;
    QVariantList versionRows() const;
    QString summaryStatus() const { return UpdateScreenRules::summaryStatus(inputs()); }
    QString summaryTint() const { return UpdateScreenRules::summaryTint(inputs()); }
    QVariantList planRows() const;
    QString updateCaption() const { return UpdateScreenRules::updateButtonCaption(inputs()); }
    bool updateEnabled() const { return UpdateScreenRules::updateButtonEnabled(inputs()); }
    bool checkEnabled() const { return UpdateScreenRules::checkButtonEnabled(inputs()); }
    static QString liveLogPlaceholder() { return UpdateScreenRules::liveLogPlaceholder(); }

    // The buttons: the main update, the version check, back to Home, and a group card's action.
    Q_INVOKABLE void updateAll();
    Q_INVOKABLE void check();
    Q_INVOKABLE void back();
    Q_INVOKABLE void runCard(int index);

Q_SIGNALS:
    void stateChanged();
    void changed();

private:
    UpdateScreenRules::Inputs inputs() const;

    FollowedObject<UpdatesController> m_state{this};
};
