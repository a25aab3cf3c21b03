#pragma once

#include "modelchoice/ModelsController.h"
#include "modelchoice/ModelChoiceModel.h"
#include "core/FollowedObject.h"

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// What the Models screen shows of the backend and its models, and what its controls call: the
// summary cards, the configured and current model cards, the inventory and the decision guide.
// The pickers' change actions run only on the user's choice (the choose… members), never when the
// bound field changes elsewhere (a read-back, a reconcile or a failed switch's restore).
class ModelsScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ModelsController *state READ state WRITE setState NOTIFY stateChanged)

    // Summary row
    Q_PROPERTY(QString activeModel READ activeModel NOTIFY changed)
    Q_PROPERTY(QString routeText READ routeText NOTIFY changed)
    Q_PROPERTY(QString routeIcon READ routeIcon NOTIFY changed)
    Q_PROPERTY(QString authLabel READ authLabel NOTIFY changed)
    Q_PROPERTY(int localModelCount READ localModelCount NOTIFY changed)

    // Configured models card
    Q_PROPERTY(int mode READ mode NOTIFY changed)
    Q_PROPERTY(ModelChoiceModel *cloudChoices READ cloudChoices CONSTANT)
    Q_PROPERTY(ModelChoiceModel *oauthChoices READ oauthChoices CONSTANT)
    Q_PROPERTY(ModelChoiceModel *localChoices READ localChoices CONSTANT)
    Q_PROPERTY(int cloudIndex READ cloudIndex NOTIFY changed)
    Q_PROPERTY(int oauthIndex READ oauthIndex NOTIFY changed)
    Q_PROPERTY(int localIndex READ localIndex NOTIFY changed)
    Q_PROPERTY(QVariantMap modeRow READ modeRow NOTIFY changed)
    Q_PROPERTY(QString catalogLine READ catalogLine NOTIFY changed)
    Q_PROPERTY(bool applyEnabled READ applyEnabled NOTIFY changed)
    Q_PROPERTY(QString applyLabel READ applyLabel NOTIFY changed)
    Q_PROPERTY(QString applyStatus READ applyStatus NOTIFY changed)

    // Current model card and inventory
    Q_PROPERTY(QVariantList currentRows READ currentRows NOTIFY changed)
    Q_PROPERTY(QVariantMap inventory READ inventory NOTIFY changed)

    // Decision models guide
    Q_PROPERTY(QString decisionUpdateDetail READ decisionUpdateDetail NOTIFY changed)

public:
    using InferenceMode = ModelsController::InferenceMode;

    // What the screen's controls start: by default the linked state object's own members; tests
    // record instead.
    struct Actions
    {
        // The screen's refresh, in order: chat info, OpenRouter list, LM Studio list, runtime
        // snapshot, local catalog.
        QList<std::function<void()>> refresh;
        std::function<void(InferenceMode)> selectMode;
        std::function<void()> chatModelChosen;
        // None: the screen asks for the dashboard (dashboardRequested).
        std::function<void()> openDashboard;
    };

    explicit ModelsScreenModel(QObject *parent = nullptr);

    ModelsController *state() const { return m_state.get(); }
    void setState(ModelsController *state);
    void setActions(Actions actions);

    QString activeModel() const;
    QString routeText() const;
    QString routeIcon() const;
    QString authLabel() const;
    int localModelCount() const;

    int mode() const;
    ModelChoiceModel *cloudChoices() { return &m_cloudChoices; }
    ModelChoiceModel *oauthChoices() { return &m_oauthChoices; }
    ModelChoiceModel *localChoices() { return &m_localChoices; }
    int cloudIndex() const;
    int oauthIndex() const;
    int localIndex() const;
    QVariantMap modeRow() const;
    QString catalogLine() const;
    bool applyEnabled() const;
    QString applyLabel() const;
    QString applyStatus() const;

    QVariantList currentRows() const;
    QVariantMap inventory() const;

    QString decisionUpdateDetail() const;

    // The screen is shown or "Refresh" is pressed.
    Q_INVOKABLE void refresh();
    // The user picks a segment of the Mode picker, or an entry of a model picker.
    Q_INVOKABLE void chooseMode(int mode);
    Q_INVOKABLE void chooseCloudModel(int row);
    Q_INVOKABLE void chooseLocalModel(int row);
    Q_INVOKABLE void chooseOAuthModel(int row);
    // The OAuth model picker comes into view: checks the sign-in, then lists its models or says a
    // login is needed.
    Q_INVOKABLE void oauthPickerShown();
    // The OAuth row's "Refresh": lists the sign-in models when there is a sign-in; else the
    // sign-in assistant opens.
    Q_INVOKABLE void refreshOAuthModels();
    Q_INVOKABLE void scanModels();
    Q_INVOKABLE void openDashboard();

signals:
    void stateChanged();
    void changed();
    // The gateway's dashboard is asked for; the screen opens it through the model choice's controller.
    void dashboardRequested();

private:
    Actions actions() const;
    void updateChoices();

    FollowedObject<ModelsController> m_state{this};
    std::optional<Actions> m_actions;
    ModelChoiceModel m_cloudChoices;
    ModelChoiceModel m_oauthChoices;
    ModelChoiceModel m_localChoices;
};
