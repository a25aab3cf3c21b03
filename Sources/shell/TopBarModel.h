#pragma once

#include "shell/InstallerViewModel.h"
#include "shell/StateObjectLink.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// What the top bar shows of the backend and its switch, and the switch's binding: the pill, the
// status line under the switch (its text, and whether it reports work in progress, a success or a
// failure) and what choosing a backend calls.
class TopBarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(InstallerViewModel *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(int mode READ mode NOTIFY changed)
    Q_PROPERTY(QString pillText READ pillText NOTIFY changed)
    Q_PROPERTY(bool pillIsLocal READ pillIsLocal NOTIFY changed)
    Q_PROPERTY(bool switchEnabled READ switchEnabled NOTIFY changed)
    Q_PROPERTY(bool statusShown READ statusShown NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(StatusTone statusTone READ statusTone NOTIFY changed)
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY changed)

public:
    enum class StatusTone { Progress, Success, Failure };
    Q_ENUM(StatusTone)

    using InferenceMode = InstallerViewModel::InferenceMode;

    // The backend switch's actions: by default the linked state object's own; tests record instead.
    // `select` calls its second argument once the selection is complete (the sign-in check it
    // may run answers later).
    struct BackendActions
    {
        std::function<bool()> isBlocked;
        std::function<void(InferenceMode, std::function<void()>)> select;
        std::function<void()> apply;
    };

    explicit TopBarModel(QObject *parent = nullptr);

    InstallerViewModel *state() const { return m_state.get(); }
    void setState(InstallerViewModel *state);
    void setBackendActions(BackendActions actions);

    int mode() const;
    QString pillText() const;
    bool pillIsLocal() const;
    bool switchEnabled() const;
    bool statusShown() const;
    QString statusText() const;
    StatusTone statusTone() const;
    QString versionLine() const;

    // The backend switch's binding, called when the user picks the segment for `mode`.
    Q_INVOKABLE void chooseBackend(int mode);

signals:
    void stateChanged();
    void changed();

private:
    BackendActions actions() const;

    StateObjectLink m_state{this};
    std::optional<BackendActions> m_actions;
};
