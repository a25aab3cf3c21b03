#pragma once

#include "models/OpenRouterModel.h"

#include <QtCore/QAbstractListModel>

// The entries of a model picker (OpenRouter's catalog runs to thousands): each with the id it
// selects and the name it shows.
class ModelChoiceModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, DisplayNameRole };

    explicit ModelChoiceModel(QObject *parent = nullptr);

    // The local model pickers' entries: one per LM Studio key, or a single "No LM Studio model
    // found" that selects the empty key.
    static QList<OpenRouterModel> localModelChoices(const QStringList &keys);

    // Replaces the entries; nothing happens when they are the same.
    void setChoices(QList<OpenRouterModel> choices);
    const QList<OpenRouterModel> &choices() const { return m_choices; }
    // The row whose id is `id`, or -1.
    Q_INVOKABLE int indexOf(const QString &id) const;
    Q_INVOKABLE QString idAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<OpenRouterModel> m_choices;
};
