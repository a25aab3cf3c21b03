#pragma once

#include <QtCore/QStringView>

namespace platform {

// Text order in which runs of ASCII digits compare by their value: "2026.10.1" comes after
// "2026.9.7", "2026.8.1-beta" after "2026.8.1" (a longer text after its own beginning). Every
// other character compares by its code; no locale takes part. The one order for release numbers
// wherever a rule says "at least" a version.
class NumericStringOrder
{
public:
    // Negative when `left` comes first, 0 when both are equal in this order, positive otherwise.
    static int compare(QStringView left, QStringView right);
};

} // namespace platform
