#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

// The widths of the Home meters' and control centre gauges' fills, for views that know their
// track's width only when laid out.
class DashboardGeometry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static double meterFillWidth(double width, double value);
    Q_INVOKABLE static double gaugeFillWidth(double width, double ratio);
};
