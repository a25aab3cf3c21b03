#pragma once

#include "models/LocalModelCandidate.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

// The downloaded catalog of local models, as the maker publishes it. Only schema 1 is understood.
struct LocalModelCatalogDocument
{
    qint64 schemaVersion = 0;
    qint64 catalogVersion = 0; // shown as "Catalog v<n>"
    QDateTime generatedAt;     // when the catalog was made, not when it was fetched
    QString source;
    QList<LocalModelCandidate> models;

    friend bool operator==(const LocalModelCatalogDocument &, const LocalModelCatalogDocument &) = default;
};
