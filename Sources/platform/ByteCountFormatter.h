#pragma once

#include <QtCore/QString>

namespace platform {

// Byte amounts the way the Finder shows file sizes: decimal units (1 KB = 1,000 bytes), no
// fraction for bytes and KB, one for MB, two from GB on, trailing zeros dropped ("2.15 GB",
// "2 GB", "1.5 MB", "999 bytes", "1 byte", "Zero KB"). A value that rounds up to 1,000 of a
// unit is shown in the next one. Amounts above the largest signed 64-bit number are shown as that
// number.
class ByteCountFormatter
{
public:
    static QString fileStyle(quint64 bytes);
};

} // namespace platform
