#pragma once

#include <QtCore/QString>

#include <optional>

// OpenClaw refuses to open a database written by a newer build. Its status and error output then
// say which schema version the database has and which one the installed build supports; the only
// safe way out is updating the runtime, never deleting or downgrading the database.
struct OpenClawSchemaMismatch
{
    qint64 databaseVersion = 0;  // the schema version found in OpenClaw's database
    qint64 supportedVersion = 0; // the highest schema version the installed build supports

    // The first report of a newer database schema in any command output, letter case ignored.
    // None when there is no report, or when the build in fact supports the database's version.
    static std::optional<OpenClawSchemaMismatch> detect(const QString &text);

    // What the user is told about it.
    QString explanation() const;

    friend bool operator==(const OpenClawSchemaMismatch &, const OpenClawSchemaMismatch &) = default;
};
