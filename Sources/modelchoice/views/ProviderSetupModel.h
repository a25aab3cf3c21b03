#pragma once

#include "modelchoice/ModelsController.h"
#include "modelchoice/ModelChoiceModel.h"
#include "core/FollowedObject.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

// What the install options' provider section shows: the provider picker, quick help, the OpenRouter
// model picker and the key form (or the sign-in note) of the chosen provider, and whether the key
// the install needs is there.
class ProviderSetupModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ModelsController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString modeNote READ modeNote NOTIFY changed)
    Q_PROPERTY(QStringList providers READ providers CONSTANT)
    Q_PROPERTY(int providerIndex READ providerIndex NOTIFY changed)
    Q_PROPERTY(bool signInMode READ signInMode NOTIFY changed)
    Q_PROPERTY(bool quickHelpShown READ quickHelpShown NOTIFY changed)
    Q_PROPERTY(QString quickHelpTitle READ quickHelpTitle NOTIFY changed)
    Q_PROPERTY(QString quickHelpLine READ quickHelpLine NOTIFY changed)
    Q_PROPERTY(QString providerSiteLabel READ providerSiteLabel NOTIFY changed)
    Q_PROPERTY(bool modelPickerShown READ modelPickerShown NOTIFY changed)
    Q_PROPERTY(QString modelCount READ modelCount NOTIFY changed)
    Q_PROPERTY(ModelChoiceModel *liveModels READ liveModels CONSTANT)
    Q_PROPERTY(bool hasLiveModels READ hasLiveModels NOTIFY changed)
    Q_PROPERTY(int modelIndex READ modelIndex NOTIFY changed)
    Q_PROPERTY(KeySection keySection READ keySection NOTIFY changed)
    Q_PROPERTY(QString keyPlaceholder READ keyPlaceholder NOTIFY changed)
    Q_PROPERTY(bool verifyShown READ verifyShown NOTIFY changed)
    Q_PROPERTY(bool verifyEnabled READ verifyEnabled NOTIFY changed)
    Q_PROPERTY(QString keyStatus READ keyStatus NOTIFY changed)
    Q_PROPERTY(bool keyStatusGood READ keyStatusGood NOTIFY changed)
    Q_PROPERTY(bool tokenNoteShown READ tokenNoteShown NOTIFY changed)

public:
    using AIProvider = ModelsController::AIProvider;
    using InferenceMode = ModelsController::InferenceMode;

    // What stands where the key form goes: the sign-in note with its button, nothing, or the form.
    enum class KeySection { SignInNote, Nothing, Form };
    Q_ENUM(KeySection)

    struct KeyStatus
    {
        QString text;
        bool good = false;
        friend bool operator==(const KeyStatus &, const KeyStatus &) = default;
    };
    // Only OpenRouter's key has a status: valid once verified, a format hint below 20 characters.
    static KeyStatus openRouterKeyStatus(AIProvider provider, const QString &key, bool verified);
    // The local mode, the sign-in, the custom provider and a present key need nothing more.
    static bool installApiKeyReady(InferenceMode mode, bool openAIOAuthMode, AIProvider provider, const QString &requiredKey);
    static KeySection keySection(ModelsController::CloudAuthMode authMode, bool openAIOAuthMode, AIProvider provider);

    explicit ProviderSetupModel(QObject *parent = nullptr);

    ModelsController *state() const { return m_state.get(); }
    void setState(ModelsController *state);

    QString modeNote() const;
    QStringList providers() const;
    int providerIndex() const;
    bool signInMode() const;
    bool quickHelpShown() const;
    QString quickHelpTitle() const;
    QString quickHelpLine() const;
    QString providerSiteLabel() const;
    bool modelPickerShown() const;
    QString modelCount() const;
    ModelChoiceModel *liveModels() { return &m_liveModels; }
    bool hasLiveModels() const { return m_liveModels.rowCount() > 0; }
    int modelIndex() const;
    KeySection keySection() const;
    QString keyPlaceholder() const;
    // The stored key of the chosen provider; never handed to a view.
    QString key() const;
    bool verifyShown() const;
    bool verifyEnabled() const;
    QString keyStatus() const;
    bool keyStatusGood() const;
    bool tokenNoteShown() const;
    bool installApiKeyReady() const;

    Q_INVOKABLE void chooseProvider(int index);
    Q_INVOKABLE void chooseModel(int row);
    // The key field's text, written as typed (not trimmed; the verification stays as it was). The
    // field never shows a stored key: it starts empty and only sends what the user types.
    Q_INVOKABLE void setKey(const QString &key);

signals:
    void stateChanged();
    void changed();
    // Another provider was chosen: what the field holds was typed for the one before and must not
    // go on to this one, so the field empties.
    void keyFieldCleared();

private:
    AIProvider provider() const;
    void followProvider();

    FollowedObject<ModelsController> m_state{this};
    // The provider whose key the field's text is.
    AIProvider m_keyProvider = AIProvider::OpenRouter;
    ModelChoiceModel m_liveModels;
};
