#pragma once

#include "shell/InstallerViewModel.h"
#include "shell/StateObjectLink.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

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

    // The backend switch's actions. They belong to the model selection, which is not part of this
    // build yet: until it is, the switch stays blocked and choosing a backend does nothing.
    struct BackendActions
    {
        std::function<bool()> isBlocked = [] { return true; };
        std::function<void(InferenceMode)> select = [](InferenceMode) {};
        std::function<void()> apply = [] {};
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
    StateObjectLink m_state{this};
    BackendActions m_actions;
};
