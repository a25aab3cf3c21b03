#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

// The strict internet date-time: "2026-05-01T09:30:00Z" or with an offset such as "+02:00". Qt's own
// reader also takes fractions, a missing zone or a bare date, which documents we read must not carry.
class InternetDateTime
{
public:
    InternetDateTime() = delete;
    static std::optional<QDateTime> parse(const QString &text);
};
