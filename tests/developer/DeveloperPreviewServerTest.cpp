// What the preview reads of its server's output: the address it names, the status it gives, and
// characters cut at a chunk's end.
#include "developer/DeveloperPreviewServer.h"
#include "support/LinearTime.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DeveloperPreviewServer, FindsTheAddressAServerNames)
{
    const struct
    {
        QString chunk;
        QString address;
    } cases[] = {
        {u"  Local:   http://127.0.0.1:5173/\n"_s, u"http://127.0.0.1:5173/"_s},
        // localhost wins wherever it stands
        {u"http://127.0.0.1:4000/ and http://localhost:4000/"_s, u"http://localhost:4000/"_s},
        {u"http://localhost:3000/x and http://127.0.0.1:3000/"_s, u"http://localhost:3000/x"_s},
        {u"(see http://localhost:8080/app) next"_s, u"http://localhost:8080/app"_s},
        {u"url=\"http://127.0.0.1:9/a\" or 'http://127.0.0.1:9/b'"_s, u"http://127.0.0.1:9/a"_s},
        {u"at 'http://localhost:1/'"_s, u"http://localhost:1/"_s},
        {u"tab\thttp://localhost:2/\tafter"_s, u"http://localhost:2/"_s},
        {u"ends http://localhost:5173"_s, u"http://localhost:5173"_s},
        {u"https://localhost:5173/ http://0.0.0.0:5173/ http://localhost/"_s, QString()},
        // A user part makes the host whatever follows it: never taken, and a loopback address
        // printed after it still is.
        {u"Local: http://localhost:@evil.example/phish"_s, QString()},
        {u"http://localhost:5173@evil.example/ http://127.0.0.1:x:y@evil.example/"_s, QString()},
        {u"http://localhost:@evil.example/ then http://localhost:5173/"_s, u"http://localhost:5173/"_s},
        {u"http://localhost:5173.evil.example/"_s, QString()},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeveloperPreviewServer::findAddress(c.chunk), c.address) << c.chunk.toStdString();
}

// Output the server may print in one piece with no white space: runs of bare markers, and of
// markers with a port whose address the parser refuses further on. Each candidate of a run ends
// where the run ends, so looking at each one afresh costs the run's length squared.
TEST(DeveloperPreviewServer, FindingTheAddressGrowsWithTheOutputNotItsSquare)
{
    keepLargeBlocksOnTheHeap();
    for (const QString &unit : {u"http://localhost:"_s, u"http://localhost:1/<"_s, u"http://127.0.0.1:"_s}) {
        SCOPED_TRACE(unit.toStdString());
        const QString small = unit.repeated(6 * 1024 / unit.size()) + u" http://localhost:5173/"_s;
        const QString large = unit.repeated(60 * 1024 / unit.size()) + u" http://localhost:5173/"_s;
        ASSERT_EQ(DeveloperPreviewServer::findAddress(large), u"http://localhost:5173/"_s);
        std::pair<double, double> times;
        EXPECT_TRUE(scalesWithin(
            tenfoldLinearBound, [&] { DeveloperPreviewServer::findAddress(small); },
            [&] { DeveloperPreviewServer::findAddress(large); }, &times))
            << small.size() << " characters took " << times.first / 1e6 << " ms, " << large.size() << " took "
            << times.second / 1e6 << " ms";
    }
}

TEST(DeveloperPreviewServer, StatusIsTheLastTwoLinesThatAreNotBlank)
{
    const struct
    {
        QString chunk;
        QString status;
    } cases[] = {
        {u"one\ntwo\nthree\n"_s, u"two three"_s},
        {u"  \u279c  Local: x\n\n \t\n  \u279c  help \n"_s, u"  \u279c  Local: x   \u279c  help "_s}, // kept as they are
        {u"only"_s, u"only"_s},
        {u"\n \n\t\n"_s, QString()},
        {u"a\r\nb\r\n"_s, u"a\r b\r"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeveloperPreviewServer::statusOfChunk(c.chunk), c.status) << c.chunk.toStdString();
}

TEST(DeveloperPreviewServer, CarriesACharacterCutAtAChunksEnd)
{
    const struct
    {
        QByteArray bytes;
        qsizetype carried;
    } cases[] = {
        {"abc", 0},   {"ab\xc3", 1},          {"\xc3\xa9", 0},           {"x\xe2\x9e", 2},
        {"\xe2\x9e\x9c", 0}, {"\xf0\x9f\x98", 3}, {"\xf0\x9f\x98\x80", 0}, {"\x80\x80\x80", 0}, // stray continuations pass
        {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeveloperPreviewServer::incompleteUtf8Tail(c.bytes), c.carried) << c.bytes.toHex().constData();

    // Across two real chunks: one character, not two replacement marks; an unfinished one at the
    // very end is kept as a replacement mark.
    QString error;
    const auto server = DeveloperPreviewServer::launch(
        {.program = u"/bin/sh"_s, .arguments = {u"-c"_s, u"printf 'caf\\303'; sleep 0.3; printf '\\251\\n'; printf '\\342'"_s}},
        error);
    ASSERT_TRUE(server) << error.toStdString();
    QStringList pieces;
    server->collect([&pieces](const QString &text) { pieces.append(text); });
    EXPECT_EQ(pieces.join(QString()), u"caf\u00e9\n\ufffd"_s);
    EXPECT_EQ(pieces.first(), u"caf"_s);
    EXPECT_FALSE(server->isRunning());
}

} // namespace
