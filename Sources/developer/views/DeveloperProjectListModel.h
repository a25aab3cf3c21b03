#pragma once

#include "developer/DeveloperProject.h"
#include "core/FollowedObject.h"
#include "developer/DeveloperController.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

// The projects column's rows: the stored projects whose folder exists, in list order. Whether a
// folder exists is read when the list or the current project changes, never per redraw; a missing
// folder's record stays stored. Each row's menu acts through here.
class DeveloperProjectListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DeveloperController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ProjectIDRole = Qt::UserRole + 1,
        NameRole,
        PathRole,
        IconRole,
        ColorRole, // the palette role of the project's colour
        SelectedRole,
        EditingRole,
    };

    explicit DeveloperProjectListModel(QObject *parent = nullptr);

    DeveloperController *state() const { return m_state.get(); }
    void setState(DeveloperController *state);
    int count() const { return int(m_projects.size()); }

    // The row menu's choices, in order.
    Q_INVOKABLE static QStringList iconChoices();
    Q_INVOKABLE static QStringList colorChoices();
    Q_INVOKABLE static QString colorTitle(const QString &colorName);

    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void startRename(int row);
    Q_INVOKABLE void commitRename();
    // Ends the rename and keeps the name as it was.
    Q_INVOKABLE void cancelRename();
    Q_INVOKABLE void setEditingName(const QString &name);
    Q_INVOKABLE void setIcon(int row, const QString &icon);
    Q_INVOKABLE void setColor(int row, const QString &colorName);
    Q_INVOKABLE QString path(int row) const;
    Q_INVOKABLE void requestRemove(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void stateChanged();
    void countChanged();

private:
    void reload();
    void marksChanged();
    const DeveloperProject *at(int row) const;

    FollowedObject<DeveloperController> m_state{this};
    QList<DeveloperProject> m_projects;
};
