#pragma once

#include <QtCore/QString>

namespace platform {

// The one way a shell word is made: the text in single quotes, each single quote inside written as
// the four characters '\'' (close, escaped quote, reopen). Every shell reads it back exactly.
inline QString shellQuote(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace platform
