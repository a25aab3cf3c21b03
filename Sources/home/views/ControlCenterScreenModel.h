#pragma once

#include "core/FollowedObject.h"
#include "home/HomeController.h"
#include "modelchoice/ModelsController.h"

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

// What the basic control centre shows of the machine fields, the heaviest processes and the model
// picker, derived from the home controller and the model choice's OpenRouter catalogue whenever one
// of them changes. Tints are names of the
// palette's colours.
class ControlCenterScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(HomeController *state READ state WRITE setState NOTIFY stateChanged)
    // The OpenRouter catalogue the model menu offers.
    Q_PROPERTY(ModelsController *models READ models WRITE setModels NOTIFY modelsChanged)
    Q_PROPERTY(QString gatewayValue READ gatewayValue NOTIFY changed)
    Q_PROPERTY(QString gatewayTint READ gatewayTint NOTIFY changed)
    Q_PROPERTY(QString gatewayPortNotice READ gatewayPortNotice NOTIFY changed FINAL)
    // The MACHINE USAGE rows: {kind: "gauge"|"value"|"note", title, value, ratio, tint}.
    Q_PROPERTY(QVariantList machineRows READ machineRows NOTIFY changed)
    // The first eight processes: {pid, pidText, cpu, memory, command}.
    Q_PROPERTY(QVariantList processRows READ processRows NOTIFY changed)
    // The model menu: {label, value}; and the index of the selection in it, -1 for none.
    Q_PROPERTY(QVariantList modelEntries READ modelEntries NOTIFY changed)
    Q_PROPERTY(int modelIndex READ modelIndex NOTIFY changed)
    Q_PROPERTY(QString modelCount READ modelCount NOTIFY changed)
    Q_PROPERTY(bool canApply READ canApply NOTIFY changed)
    Q_PROPERTY(QString output READ output NOTIFY changed)
    // The process actions and quick actions take turns: while one runs on its worker the others
    // are shown unavailable instead of ignoring a press.
    Q_PROPERTY(bool actionsEnabled READ actionsEnabled NOTIFY changed)

public:
    explicit ControlCenterScreenModel(QObject *parent = nullptr);

    HomeController *state() const { return m_state.get(); }
    void setState(HomeController *state);
    ModelsController *models() const { return m_models.get(); }
    void setModels(ModelsController *models);

    QString gatewayValue() const;
    QString gatewayTint() const;
    QString gatewayPortNotice() const;
    QVariantList machineRows() const;
    QVariantList processRows() const;
    QVariantList modelEntries() const;
    int modelIndex() const;
    QString modelCount() const;
    bool canApply() const;
    QString output() const;
    bool actionsEnabled() const;

    // The user picks an entry of the model menu.
    Q_INVOKABLE void chooseModel(int index);

signals:
    void stateChanged();
    void modelsChanged();
    void changed();

private:
    // The catalogue as loaded; empty without a model choice.
    QList<OpenRouterModel> catalogue() const;

    FollowedObject<HomeController> m_state{this};
    FollowedObject<ModelsController> m_models{this};
};
