#pragma once

#include <QtCore/QString>

#include <array>

// A version reduced to its three numbers (major, minor, patch); suffixes take no part.
using VersionComponents = std::array<qint64, 3>;

// The installed and the latest published OpenClaw, as the updates screen shows them.
struct VersionInfo
{
    QString installed;        // dotted numbers, or "Not installed"
    QString latest;           // dotted numbers, or "Unknown"
    bool needsUpdate = false; // both known and the installed one is older

    friend bool operator==(const VersionInfo &, const VersionInfo &) = default;
};
