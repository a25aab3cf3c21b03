#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <random>

// Ordinary command output of about `size` bytes, the same for the same seed: log lines with
// timestamps and bracketed tags, URLs with query strings, environment-style lines (some holding
// keys), Node-style object dumps that are not JSON, a few stray unbalanced brackets and an
// unpaired quote, then one JSON document, then a couple of closing log lines: what
// `openclaw … --json 2>&1` prints after a long, noisy run.
// Shared by the linear-time test and the benchmarks.
inline QString commandOutputSample(qsizetype size, std::uint32_t seed = 7)
{
    std::mt19937 random(seed);
    const auto pick = [&random](int count) { return int(random() % std::uint32_t(count)); };
    const auto hex = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += QLatin1Char("0123456789abcdef"[pick(16)]);
        return text;
    };
    static const char *const tags[] = {"[gateway]", "[plugins]", "[agent/main]", "[ws]", "[diagnostic]",
                                       "[cron]", "[channels/telegram]"};

    const QString document = QStringLiteral(
        R"({"gateway":{"bind":"loopback","mode":"local","port":18789,"rpc":{"ok":true,"latencyMs":12},)"
        R"("auth":{"mode":"token","token":"6f1d0c9e8b7a65432f10e9d8c7b6a5f4"}},"service":{"label":)"
        R"("ai.openclaw.gateway","loaded":true,"runtime":{"status":"running","pid":4242}},)"
        R"("channels":[{"id":"telegram","connected":true},{"id":"slack","connected":false,)"
        R"("error":"missing scope [chat:write]"}],"warnings":["config path has \"quotes\" and {braces}"]})");

    QString text;
    text.reserve(size + document.size() + 256);
    int line = 0;
    while (text.size() < size) {
        const QString stamp = QStringLiteral("2026-09-06T12:%1:%2.%3Z ")
                                  .arg(line / 60 % 60, 2, 10, QLatin1Char('0'))
                                  .arg(line % 60, 2, 10, QLatin1Char('0'))
                                  .arg(pick(1000), 3, 10, QLatin1Char('0'));
        const QString tag = QString::fromLatin1(tags[pick(7)]);
        switch (pick(20)) {
        case 0:
            text += QStringLiteral("OPENCLAW_STATE_DIR=/Users/me/.openclaw\n");
            break;
        case 1:
            text += QStringLiteral("OPENROUTER_API_KEY=sk-or-v1-%1\n").arg(hex(64));
            break;
        case 2:
            text += stamp + tag + QStringLiteral(" GET https://openrouter.ai/api/v1/models?limit=50&token=%1&page=%2 -> 200\n")
                                      .arg(hex(24))
                                      .arg(pick(9));
            break;
        case 3:
            text += stamp + tag + QStringLiteral(" retrying request {attempt=%1 of 5\n").arg(pick(5));
            break;
        case 4:
            text += stamp + tag + QStringLiteral(" warn: unexpected ] in template line %1\n").arg(line);
            break;
        case 5:
            text += stamp + tag + QStringLiteral(" sent header Authorization: Bearer %1\n").arg(hex(40));
            break;
        case 6:
            text += stamp + tag + QStringLiteral(" error: unterminated string \"abc in plugin manifest\n");
            break;
        case 7:
            text += stamp + tag + QStringLiteral(" event { type: 'tick', seq: %1, tags: [ 'a', 'b' ] }\n").arg(line);
            break;
        default:
            text += stamp + tag + QStringLiteral(" listening on ws://127.0.0.1:18789 (PID %1), %2 plugins loaded in %3ms\n")
                                      .arg(4000 + pick(1000))
                                      .arg(pick(20))
                                      .arg(pick(500));
            break;
        }
        ++line;
    }
    text += document + QLatin1Char('\n');
    text += QStringLiteral("[gateway] status written\n[gateway] done in 812ms\n");
    return text;
}
