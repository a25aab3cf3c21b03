#pragma once

#include <QtCore/QJsonValue>

#include <optional>

// JSON numbers arrive as doubles: an integer field takes a number only when it is whole and
// within 64 bits, so a fraction or a huge value is refused instead of silently cut.
std::optional<qint64> strictJsonInteger(const QJsonValue &value);
