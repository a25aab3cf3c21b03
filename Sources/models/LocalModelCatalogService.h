#pragma once

#include <QtCore/QString>

// Fetches, checks and caches the catalog of local models. For now it holds the slug rule that
// everything handing a model name to LM Studio's command line checks first.
class LocalModelCatalogService
{
public:
    // A slash-separated path of components that start with a letter or digit and hold only
    // letters, digits, ".", "_" and "-", optionally followed by "@" and a quantization tag of the
    // same form; 1 to 200 bytes in UTF-8, no surrounding white space. Nothing that passes can carry
    // a quote, a blank or a line break into a command line.
    static bool isValidSlugPath(const QString &value, bool allowsQuantization);
};
