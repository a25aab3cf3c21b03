/*
 * Copies the process environment Qt reports into a map sorted by variable name, which fixes the
 * iteration order.
 */
#include "platform/Environment.h"

#include <QtCore/QProcessEnvironment>

namespace platform {

Environment currentEnvironment()
{
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    Environment result;
    for (const QString &key : system.keys())
        result.insert(key, system.value(key));
    return result;
}

} // namespace platform
