#pragma once

#include <QtCore/QString>

// The address of a page of OpenClaw's documentation (a path such as "/cli/agents"; empty for its
// start page).
inline QString openClawDocsAddress(const QString &path)
{
    return QStringLiteral("https://docs.openclaw.ai") + path;
}
