// Which install-script policy an npm version needs when OpenClaw is installed or updated with it.
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

QString OpenClawRuntimeMaintenance::npmLifecycleFlags(const QString &version)
{
    QList<qint64> numbers;
    const QStringList pieces = version.trimmed().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        bool isNumber = false;
        const qint64 number = piece.toLongLong(&isNumber);
        if (isNumber)
            numbers.append(number);
    }
    if (numbers.size() < 2)
        return {};
    const qint64 major = numbers[0];
    const qint64 minor = numbers[1];
    // npm 11.16 stopped running dependencies' install scripts unless they are allowed by name.
    if (major > 11 || (major == 11 && minor > 15))
        return QStringLiteral(" --allow-scripts=openclaw");
    return {};
}
