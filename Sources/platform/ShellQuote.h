#pragma once

#include <QtCore/QString>

namespace platform {

// How a single quote inside a quoted word is written. Both read back exactly in every shell; the
// developer workspace's scripts use the double-quoted form, the rest of the application the
// escaped one.
enum class QuoteStyle {
    Escaped,      // '\''   (close, escaped quote, reopen)
    DoubleQuoted, // '"'"'  (close, a double-quoted quote, reopen)
};

// The one way a shell word is made: the text in single quotes, each single quote inside closed,
// written in the chosen style and reopened.
inline QString shellQuote(const QString &text, QuoteStyle style = QuoteStyle::Escaped)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''),
                   style == QuoteStyle::Escaped ? QStringLiteral("'\\''") : QStringLiteral("'\"'\"'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace platform
