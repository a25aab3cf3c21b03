#pragma once

#include <QtCore/QString>

// How much of the model's context window the next turn would fill, estimated at four bytes a token.
struct ChatContextUsage
{
    qint64 usedTokens = 0;
    qint64 maxTokens = 0;

    // The tokens for `bytes` bytes of text: none for none, else a quarter rounded up.
    static qint64 tokensForBytes(qint64 bytes) { return bytes <= 0 ? 0 : (bytes + 3) / 4; }
    // 0 to 100: the share used, capped at the whole window, rounded half away from zero.
    int percent() const;
    // For example "8% context used  32.8k / 400k".
    QString label() const;
    // A short text for a token count: 950, 32.8k, 400k, 1.0M.
    static QString compactTokenCount(qint64 count);
};
