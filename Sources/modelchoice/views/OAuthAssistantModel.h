#pragma once

#include "modelchoice/ModelsController.h"
#include "core/FollowedObject.h"

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

// What the OpenAI sign-in assistant shows, inline in the provider section and as the main view's
// sheet, in its two looks (connected or not), and what its buttons and option rows do.
class OAuthAssistantModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ModelsController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    // The inline panel
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY changed)
    Q_PROPERTY(QString panelSubtitle READ panelSubtitle NOTIFY changed)
    Q_PROPERTY(QString pillText READ pillText NOTIFY changed)
    // Each sign-in option: id, displayName, detail, available, selected, icon, trailing.
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    // The sheet
    Q_PROPERTY(QString sheetIcon READ sheetIcon NOTIFY changed)
    Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY changed)
    Q_PROPERTY(QString sheetSubtitle READ sheetSubtitle NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString model READ model NOTIFY changed)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)

public:
    explicit OAuthAssistantModel(QObject *parent = nullptr);

    ModelsController *state() const { return m_state.get(); }
    void setState(ModelsController *state);

    bool connected() const;
    QString panelTitle() const;
    QString panelSubtitle() const;
    QString pillText() const;
    QVariantList options() const;
    QString sheetIcon() const;
    QString sheetTitle() const;
    QString sheetSubtitle() const;
    QString status() const;
    QString model() const;
    QString primaryLabel() const;

    // An option row is pressed: it is selected and its model prepared; without a sign-in the
    // sheet opens.
    Q_INVOKABLE void chooseOption(const QString &id);
    // "Cancel" and dismissing the sheet.
    Q_INVOKABLE void dismiss();
    // "Check connection": with a sign-in the sheet closes, the sign-in models are listed and the
    // backend switches; without one the sheet stays and says so.
    Q_INVOKABLE void checkConnection();
    // "Start OAuth Login" (opens the Terminal login) or, once connected, "Done".
    Q_INVOKABLE void primaryAction();

signals:
    void stateChanged();
    void changed();

private:
    FollowedObject<ModelsController> m_state{this};
};
