#pragma once

#include "modelchoice/ModelsController.h"
#include "core/FollowedObject.h"

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

// What the Models screen's health and recommendations panel shows: the four health rows, the
// workload picker, the catalog and hardware lines and the four best local models for this Mac,
// each used when installed and downloaded otherwise.
class LocalModelAdvisorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ModelsController *state READ state WRITE setState NOTIFY stateChanged)
    // Each: title, detail, status, icon, healthy.
    Q_PROPERTY(QVariantList healthRows READ healthRows NOTIFY changed)
    Q_PROPERTY(QStringList workloads READ workloads CONSTANT)
    Q_PROPERTY(int workloadIndex READ workloadIndex NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QString catalogLine READ catalogLine NOTIFY changed)
    Q_PROPERTY(QString hardwareLine READ hardwareLine NOTIFY changed)
    Q_PROPERTY(bool hardwareSupported READ hardwareSupported NOTIFY changed)
    // At most four, best first. Each: name, family, rank, badges ([{text, colour}]), detail,
    // rationale, action, actionMuted, enabled.
    Q_PROPERTY(QVariantList recommendations READ recommendations NOTIFY changed)

public:
    using Recommendation = LocalModelsController::LocalModelRecommendation;

    // One advisor row as the panel draws it.
    struct Row
    {
        QStringList badges;      // in order
        QStringList badgeColors; // palette colour names, one per badge
        QString detail;
        QString action;
        bool actionMuted = false;
        bool enabled = true;
    };
    static Row row(const Recommendation &recommendation, int rank, bool installed, bool applyInProgress);

    explicit LocalModelAdvisorModel(QObject *parent = nullptr);

    ModelsController *state() const { return m_state.get(); }
    void setState(ModelsController *state);

    QVariantList healthRows() const;
    QStringList workloads() const;
    int workloadIndex() const;
    bool refreshing() const;
    QString catalogLine() const;
    QString hardwareLine() const;
    bool hardwareSupported() const;
    QVariantList recommendations() const { return m_rows; }

    Q_INVOKABLE void chooseWorkload(int index);
    Q_INVOKABLE void refreshCatalog();
    // The row at `index` (from 0) is pressed.
    Q_INVOKABLE void useOrDownload(int index);

signals:
    void stateChanged();
    void changed();

private:
    void rank();

    FollowedObject<ModelsController> m_state{this};
    QList<Recommendation> m_recommendations; // the rows shown
    QVariantList m_rows;
};
