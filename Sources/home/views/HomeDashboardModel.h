#pragma once

#include "core/FollowedObject.h"
#include "home/HomeController.h"
#include "modelchoice/ModelsController.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

// What the Home screen shows, derived from the home controller (and the channels, skills, jobs and
// versions it was given) and the model choice whenever one of its inputs changes, and what its
// controls call. Colours are names of the palette's colours.
class HomeDashboardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(HomeController *state READ state WRITE setState NOTIFY stateChanged)
    // The backend, its apply status and the chosen models.
    Q_PROPERTY(ModelsController *models READ models WRITE setModels NOTIFY modelsChanged)

    // Header and KPI row
    Q_PROPERTY(QString refreshTitle READ refreshTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString gatewayValue READ gatewayValue NOTIFY changed FINAL)
    Q_PROPERTY(QString gatewayTint READ gatewayTint NOTIFY changed FINAL)
    Q_PROPERTY(QString gatewayPortNotice READ gatewayPortNotice NOTIFY changed FINAL)
    Q_PROPERTY(QString modelLabel READ modelLabel NOTIFY changed FINAL)
    Q_PROPERTY(QString healthTitle READ healthTitle NOTIFY changed FINAL)
    // "Checked … ago" counts on while it is on screen: read again only when its words change (each
    // second under a minute of age, then at each whole minute since the check), and only while
    // `freshnessShown` (the view says whether it shows it: on a shown, not minimised window).
    Q_PROPERTY(QString healthDetail READ healthDetail NOTIFY healthDetailChanged FINAL)
    Q_PROPERTY(bool freshnessShown READ freshnessShown WRITE setFreshnessShown NOTIFY freshnessShownChanged FINAL)
    Q_PROPERTY(QString healthTint READ healthTint NOTIFY changed FINAL)
    Q_PROPERTY(QString healthWord READ healthWord NOTIFY changed FINAL)
    Q_PROPERTY(QString channelsValue READ channelsValue NOTIFY changed FINAL)
    Q_PROPERTY(QString channelsDetail READ channelsDetail NOTIFY changed FINAL)

    // Token usage card
    Q_PROPERTY(QVariantList usageWindows READ usageWindows CONSTANT FINAL)
    Q_PROPERTY(int usageWindowIndex READ usageWindowIndex NOTIFY changed FINAL)
    Q_PROPERTY(QString usageTotal READ usageTotal NOTIFY changed FINAL)
    Q_PROPERTY(QString usageDetail READ usageDetail NOTIFY changed FINAL)

    // Readiness panel
    Q_PROPERTY(QString routeLine READ routeLine NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList readinessChecks READ readinessChecks NOTIFY changed FINAL)
    Q_PROPERTY(QString readinessButtonTitle READ readinessButtonTitle NOTIFY changed FINAL)

    // Lists and working rows
    Q_PROPERTY(QVariantList actionItems READ actionItems NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList activityItems READ activityItems NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList workingRows READ workingRows NOTIFY changed FINAL)

    // Performance panel
    Q_PROPERTY(bool measured READ measured NOTIFY changed FINAL)
    Q_PROPERTY(double cpuFraction READ cpuFraction NOTIFY changed FINAL)
    Q_PROPERTY(QString cpuLabel READ cpuLabel NOTIFY changed FINAL)
    Q_PROPERTY(double ramFraction READ ramFraction NOTIFY changed FINAL)
    Q_PROPERTY(QString ramLabel READ ramLabel NOTIFY changed FINAL)
    Q_PROPERTY(double swapFraction READ swapFraction NOTIFY changed FINAL)
    Q_PROPERTY(QString swapLabel READ swapLabel NOTIFY changed FINAL)
    Q_PROPERTY(QString swapTint READ swapTint NOTIFY changed FINAL)
    Q_PROPERTY(QString openclawMemory READ openclawMemory NOTIFY changed FINAL)
    Q_PROPERTY(QString lmStudioMemory READ lmStudioMemory NOTIFY changed FINAL)
    Q_PROPERTY(QString nodeMemory READ nodeMemory NOTIFY changed FINAL)

    // Operations and configuration groups
    Q_PROPERTY(QString channelsStatus READ channelsStatus NOTIFY changed FINAL)
    Q_PROPERTY(QString skillsStatus READ skillsStatus NOTIFY changed FINAL)
    Q_PROPERTY(QString modeText READ modeText NOTIFY changed FINAL)
    Q_PROPERTY(QString modeIcon READ modeIcon NOTIFY changed FINAL)
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY changed FINAL)
    Q_PROPERTY(QString openclawVersion READ openclawVersion NOTIFY changed FINAL)

public:
    explicit HomeDashboardModel(QObject *parent = nullptr);

    HomeController *state() const { return m_state.get(); }
    void setState(HomeController *state);
    ModelsController *models() const { return m_models.get(); }
    void setModels(ModelsController *models);

    QString refreshTitle() const;
    QString gatewayValue() const;
    QString gatewayTint() const;
    QString gatewayPortNotice() const;
    QString modelLabel() const;
    QString healthTitle() const;
    QString healthDetail() const { return m_healthDetail; }
    bool freshnessShown() const { return m_freshnessShown; }
    // Milliseconds until the freshness is read again; -1 when no reading is due (tests).
    int millisecondsToFreshnessTick() const { return m_freshnessTimer.remainingTime(); }
    void setFreshnessShown(bool shown);
    QString healthTint() const;
    QString healthWord() const;
    QString channelsValue() const;
    QString channelsDetail() const;

    // {label} per window, in menu order.
    QVariantList usageWindows() const;
    int usageWindowIndex() const;
    QString usageTotal() const;
    QString usageDetail() const;

    QString routeLine() const;
    QVariantList readinessChecks() const;
    QString readinessButtonTitle() const;

    QVariantList actionItems() const;
    QVariantList activityItems() const;
    QVariantList workingRows() const;

    bool measured() const;
    double cpuFraction() const;
    QString cpuLabel() const;
    double ramFraction() const;
    QString ramLabel() const;
    double swapFraction() const;
    QString swapLabel() const;
    QString swapTint() const;
    QString openclawMemory() const;
    QString lmStudioMemory() const;
    QString nodeMemory() const;

    QString channelsStatus() const;
    QString skillsStatus() const;
    QString modeText() const;
    QString modeIcon() const;
    QString appVersion() const;
    QString openclawVersion() const;

    // A next best action, working row or shortcut: a screen (Navigation::Screen) or, for
    // HomeDashboardRules::openChatTarget, the chat.
    Q_INVOKABLE void open(int target);
    // The readiness button, by the health at the moment of the tap.
    Q_INVOKABLE void readinessAction();
    Q_INVOKABLE void chooseUsageWindow(int index);
    // The "Install" shortcut: always the full install.
    Q_INVOKABLE void chooseFullInstall();

signals:
    void stateChanged();
    void modelsChanged();
    void changed();
    void healthDetailChanged();
    void freshnessShownChanged();

private:
    // Reads the health detail again; announces it when its words changed. While shown, sets the
    // tick for when they next change.
    void updateHealthDetail();

    QString m_healthDetail;
    bool m_freshnessShown = false;
    QTimer m_freshnessTimer;
    FollowedObject<HomeController> m_state{this};
    FollowedObject<ModelsController> m_models{this};
};
