#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

namespace platform {

// A process environment: variable name to value. Ordered, so that what a child receives and what a
// test compares is deterministic.
using Environment = QMap<QString, QString>;

// The environment of this process, read afresh on every call.
Environment currentEnvironment();

} // namespace platform
