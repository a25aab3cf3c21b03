/*
 * Passes fill widths straight to the dashboard and control centre rules, so the views keep no
 * arithmetic themselves.
 */
#include "home/views/DashboardGeometry.h"

#include "home/ControlCenterRules.h"
#include "home/HomeDashboardRules.h"

double DashboardGeometry::meterFillWidth(double width, double value)
{
    return HomeDashboardRules::meterFillWidth(width, value);
}

double DashboardGeometry::gaugeFillWidth(double width, double ratio)
{
    return ControlCenterRules::gaugeFillWidth(width, ratio);
}
