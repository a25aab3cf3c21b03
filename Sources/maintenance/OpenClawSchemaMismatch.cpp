/*
 * Finds the report of a too-new database in free text and turns the two version numbers into a
 * user message.
 */
#include "maintenance/OpenClawSchemaMismatch.h"

#include <QtCore/QRegularExpression>

std::optional<OpenClawSchemaMismatch> OpenClawSchemaMismatch::detect(const QString &text)
{
    // The gaps accept line breaks too: "uses newer schema version 12; this build supports 9" gives
    // 12 and 9, also when wrapped after the semicolon.
    static const QRegularExpression pattern(
        QStringLiteral("uses newer schema version\\s+([0-9]+);\\s*(?:this\\s+)?(?:OpenClaw\\s+)?build supports\\s+([0-9]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    bool databaseRead = false;
    bool supportedRead = false;
    const qint64 database = match.captured(1).toLongLong(&databaseRead);
    const qint64 supported = match.captured(2).toLongLong(&supportedRead);
    // A number too long to read, or a build that does support the database, is no mismatch.
    if (!databaseRead || !supportedRead || supported >= database)
        return std::nullopt;
    return OpenClawSchemaMismatch{database, supported};
}

QString OpenClawSchemaMismatch::explanation() const
{
    // This wording matches the pattern in detect, so text quoting it is recognised again with the
    // same numbers.
    return QStringLiteral("OpenClaw's database uses newer schema version ") + QString::number(databaseVersion)
        + QStringLiteral("; this build supports ") + QString::number(supportedVersion)
        + QStringLiteral(". Update the Gateway runtime; do not delete or downgrade the database.");
}
