#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// One line of the local model health check.
struct ModelHealthRow
{
    QString title;
    QString detail;
    QString status;
    QString icon; // a system symbol name
    bool healthy = false;

    friend bool operator==(const ModelHealthRow &, const ModelHealthRow &) = default;

    // The four checks, in order: downloaded, loaded in LM Studio, configured in OpenClaw, and the
    // selection matching the configuration. Nothing is trimmed: the fields are compared as held.
    static QList<ModelHealthRow> rows(const QString &currentModel, const QString &selectedLocalModel,
                                      const QString &activeLocalModel, const QStringList &downloadedModels,
                                      bool cloudLikeInferenceMode);
};
