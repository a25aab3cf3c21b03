/*
 * Compares model ids by bringing both to one normalized spelling, then accepting equal texts or
 * one behind a vendor folder.
 */
#include "goals/GoalModelIdentity.h"

QString GoalModelIdentity::normalized(const QString &id)
{
    QString text = id.trimmed().toLower();
    if (text.startsWith(QLatin1String("lmstudio/")))
        text.remove(0, 9);
    // Empty pieces are skipped: "@q4" gives "q4", and a lone "@" stays as it is.
    const QStringList pieces = text.split(u'@', Qt::SkipEmptyParts);
    if (!pieces.isEmpty())
        text = pieces.first();
    return text.replace(u'_', u'-');
}

namespace {

bool namesModelBehindFolder(const QString &longer, const QString &shorter)
{
    // The size check comes first, so the index never falls below zero.
    return longer.size() > shorter.size() && longer.endsWith(shorter) && longer.at(longer.size() - shorter.size() - 1) == u'/';
}

} // namespace

bool GoalModelIdentity::matches(const QString &a, const QString &b)
{
    const QString left = normalized(a);
    const QString right = normalized(b);
    if (left.isEmpty() || right.isEmpty())
        return false;
    return left == right || namesModelBehindFolder(left, right) || namesModelBehindFolder(right, left);
}
