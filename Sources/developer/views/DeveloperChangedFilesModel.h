/*
 * Declares a list model that lets QML show the changed files of one followed workspace. Assigning
 * state chooses the workspace, and the private update() serves the rows kept in m_shown and the
 * number kept in m_total.
 */
#pragma once

#include "core/FollowedObject.h"
#include "developer/DeveloperController.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

// The Git panel's changed files: the first 16 short-status lines of the project's git state; the
// count gives them all.
class DeveloperChangedFilesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DeveloperController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(int total READ total NOTIFY totalChanged)

public:
    // Starting above Qt::UserRole keeps this role clear of the ones Qt itself defines.
    enum Role { EntryRole = Qt::UserRole + 1 };

    explicit DeveloperChangedFilesModel(QObject *parent = nullptr);

    DeveloperController *state() const { return m_state.get(); }
    void setState(DeveloperController *state);
    int total() const { return m_total; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void stateChanged();
    void totalChanged();

private:
    void update();

    FollowedObject<DeveloperController> m_state{this};
    QStringList m_shown;
    // Kept apart from m_shown because the rows are capped: 20 changed files mean 16 rows and a
    // total of 20.
    int m_total = 0;
};
