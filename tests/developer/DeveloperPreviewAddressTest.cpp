// How the preview's web view reads its address and when it loads it.
#include "developer/DeveloperPreviewAddress.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DeveloperPreviewAddress, NormalisesWhatItIsGiven)
{
    const struct
    {
        QString given;
        QString url; // empty: no URL
    } cases[] = {
        {u"localhost:5173"_s, u"http://localhost:5173"_s},
        {u"  https://example.test/app \n"_s, u"https://example.test/app"_s},
        {u"\thttp://127.0.0.1:4000/"_s, u"http://127.0.0.1:4000/"_s},
        // The prefix test is case-sensitive: a second scheme in front, which leaves a host "http".
        {u"HTTP://localhost:5173"_s, u"http://http//localhost:5173"_s},
        {u"127.0.0.1:8080/x?y=1"_s, u"http://127.0.0.1:8080/x?y=1"_s},
        {u" \n "_s, QString()},
        {QString(), QString()},
        {u"http://local host:5173"_s, QString()},
        {u"http://localhost:99999999"_s, QString()},
    };
    for (const auto &c : cases) {
        const QUrl url = DeveloperPreviewAddress::normalizedURL(c.given);
        EXPECT_EQ(url.isEmpty() ? QString() : url.toString(QUrl::FullyEncoded), c.url) << c.given.toStdString();
    }
}

TEST(DeveloperPreviewAddress, LoadsOnlyWhatDiffersFromThePageShown)
{
    const struct
    {
        QUrl shown;
        QString given;
        bool load;
    } cases[] = {
        {QUrl(u"http://localhost:5173"_s), u"localhost:5173"_s, false},
        {QUrl(u"http://localhost:5173/"_s), u"http://localhost:5173"_s, true}, // a trailing "/" differs
        {QUrl(u"http://localhost:5173/about"_s), u"http://localhost:5173/"_s, true}, // sent back
        {QUrl(), u"http://localhost:5173/"_s, true},
        {QUrl(), u"  "_s, false},
        {QUrl(u"http://localhost:5173/"_s), u"not a url at all%%"_s, false}, // keeps what it shows
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeveloperPreviewAddress::shouldLoad(c.shown, c.given), c.load)
            << c.shown.toString().toStdString() << " / " << c.given.toStdString();
}

} // namespace
