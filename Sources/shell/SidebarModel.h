#pragma once

#include "shell/InstallerViewModel.h"
#include "shell/StateObjectLink.h"

#include <QtCore/QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The sidebar's entries at the chosen navigation level, in order, each with its section, icon and
// active mark, and the version card's label and dot. The panel draws what this model says; the
// rules of what is shown and what is marked live here, where a test reaches them.
class SidebarModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    // The application state whose screen the entries follow and set.
    Q_PROPERTY(InstallerViewModel *state READ state WRITE setState NOTIFY stateChanged)
    // Advanced (true) or Essentials (false).
    Q_PROPERTY(bool advanced READ advanced WRITE setAdvanced NOTIFY advancedChanged)
    Q_PROPERTY(QString versionLabel READ versionLabel NOTIFY versionChanged)
    Q_PROPERTY(bool versionMissing READ versionMissing NOTIFY versionChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, IconRole, SectionRole, StartsSectionRole, ActiveRole };
    Q_ENUM(Role)

    using Screen = InstallerViewModel::Screen;

    struct Entry
    {
        QString section;
        QString title;
        QString icon;
        Screen screen;     // where the entry leads
        bool advancedOnly;
    };
    // Every entry of both levels, in the panel's order.
    static const QList<Entry> &table();

    explicit SidebarModel(QObject *parent = nullptr);

    InstallerViewModel *state() const { return m_state.get(); }
    void setState(InstallerViewModel *state);
    bool advanced() const { return m_advanced; }
    void setAdvanced(bool advanced);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Whether an entry leading to `target` is marked while `current` is on view.
    static bool marks(Screen target, Screen current);
    // The version card's label for an installed-version text.
    static QString versionLabel(const QString &installedVersion);
    QString versionLabel() const;
    // The dot is red only for exactly "Not installed"; "Checking..." is not a missing version.
    bool versionMissing() const;

    // What clicking the entry in `row` does.
    Q_INVOKABLE void activate(int row);

signals:
    void stateChanged();
    void advancedChanged();
    void versionChanged();

private:
    void rebuild();
    void refreshMarks();

    StateObjectLink m_state{this};
    bool m_advanced = false;
    QList<Entry> m_entries;
};
