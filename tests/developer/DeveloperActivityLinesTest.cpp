// The activity's line reader: every byte read once however the stream is chunked, and long JSON
// strings shortened so that a tool call over a whole file still reads as its tool, path and status.
#include "developer/DeveloperActivity.h"
#include "developer/DeveloperActivityLines.h"
#include "developer/DeveloperActivityScript.h"
#include "developer/DeveloperActivityTranscript.h"

#include "support/LinearTime.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace developer_activity_lines_test {

// A write of `contentBytes` bytes to src/big.txt, as the tool's transcript holds it on one line.
QByteArray bigWriteLine(qsizetype contentBytes)
{
    return R"({"type":"message","message":{"role":"assistant","content":[{"type":"toolCall","id":"w1","name":"write",)"
           R"("arguments":{"path":"/Users/me/shop/src/big.txt","content":")"
           + QByteArray(contentBytes, 'x') + R"("}}]}})" "\n";
}

// The lines of `data` fed in chunks of `chunk` bytes.
QList<QByteArray> linesInChunks(const QByteArray &data, qsizetype chunk)
{
    DeveloperActivityLines reader;
    QList<QByteArray> lines;
    for (qsizetype at = 0; at < data.size(); at += chunk)
        lines += reader.take(QByteArrayView(data).sliced(at, std::min(chunk, data.size() - at)));
    if (const auto last = reader.rest())
        lines << *last;
    return lines;
}

TEST(DeveloperActivityLines, CutsLinesAndShortensLongStringsWhateverTheChunks)
{
    const QByteArray longText(DeveloperActivityLines::longestString + 10, 'a');
    const QByteArray kept(DeveloperActivityLines::longestString, 'a');
    // "é" is two bytes: one that would straddle the limit is kept whole or not at all.
    const QByteArray accents = QByteArray(DeveloperActivityLines::longestString - 1, 'a') + "\xC3\xA9\xC3\xA9";
    // An escape that straddles the limit is kept whole.
    const QByteArray escape = QByteArray(DeveloperActivityLines::longestString - 1, 'a') + "\\u00e9tail";
    const struct
    {
        const char *label;
        QByteArray data;
        QList<QByteArray> lines;
    } cases[] = {
        {"line feeds, carriage returns, empty lines and a last line without a break", "a\r\nb\n\n\rc\rd",
         {"a", "b", "c", "d"}},
        {"short strings and escaped quotes stay as they are", R"({"a":"x\"y","b":["z"]})" "\n",
         {R"({"a":"x\"y","b":["z"]})"}},
        {"a long string keeps its beginning and is marked", "{\"c\":\"" + longText + "\",\"d\":1}\n",
         {"{\"c\":\"" + kept + "\xE2\x80\xA6\",\"d\":1}"}},
        {"a character at the limit", "[\"" + accents + "\"]\n",
         {"[\"" + accents.chopped(2) + "\xE2\x80\xA6\"]"}},
        {"an escape at the limit", "[\"" + escape + "\"]\n",
         {"[\"" + escape.chopped(4) + "\xE2\x80\xA6\"]"}},
        {"an unclosed quote ends with its line", "say \"hi\nnext\n", {"say \"hi", "next"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        for (const qsizetype chunk : {qsizetype(1), qsizetype(3), qsizetype(4096), c.data.size()}) {
            SCOPED_TRACE(chunk);
            EXPECT_EQ(linesInChunks(c.data, chunk), c.lines);
        }
    }

    // A line that stays too long once its strings are cut is dropped; the next one comes through.
    QByteArray numbers = "[";
    while (numbers.size() <= DeveloperActivityLines::longestLine)
        numbers += "1,";
    EXPECT_EQ(linesInChunks(numbers + "1]\nnext\n", 65536), QList<QByteArray>{"next"});
}

TEST(DeveloperActivityLines, AWriteOfAWholeFileStillShowsItsStep)
{
    DeveloperActivityTranscript::LineSplitter splitter;
    const QStringList lines = splitter.take(bigWriteLine(8 << 20));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_LT(lines.first().size(), 2 * DeveloperActivityLines::longestString);
    const QList<DeveloperActivityEvent> events =
        DeveloperActivityParser::applying(lines.first(), {}, QStringLiteral("/Users/me/shop"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().title, QStringLiteral("Editing src/big.txt"));
}

// One event line of megabytes, as one tool call over a large file makes it, arriving in the
// pieces a pipe or a poll delivers: ten times the line must cost about ten times the time;
// rescanning the line for every piece costs a hundred times.
TEST(DeveloperActivityLines, ALongLineIsReadInTimeLinearInItsLength)
{
    keepLargeBlocksOnTheHeap();
    const QByteArray small = bigWriteLine(1 << 20), large = bigWriteLine(10 << 20);
    const auto splitAll = [](const QByteArray &data) {
        DeveloperActivityTranscript::LineSplitter splitter;
        for (qsizetype at = 0; at < data.size(); at += 65536)
            splitter.take(data.mid(at, 65536));
    };
    std::pair<double, double> times;
    EXPECT_TRUE(scalesWithin(tenfoldLinearBound, [&] { splitAll(small); }, [&] { splitAll(large); }, &times))
        << "transcript: 1 MB " << times.first / 1e6 << " ms, 10 MB " << times.second / 1e6 << " ms";

    // The script's reader, over a pipe.
    QTemporaryDir dir;
    const auto written = [&dir](const QString &name, const QByteArray &data) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    };
    const auto readThroughScript = [](const QString &path) {
        return [path] {
            DeveloperActivityScript::Run run;
            int lines = 0;
            run.read({.program = QStringLiteral("/bin/cat"), .arguments = {path}}, [&lines](const QString &) { ++lines; });
            EXPECT_EQ(lines, 1);
        };
    };
    EXPECT_TRUE(scalesWithin(tenfoldLinearBound, readThroughScript(written(QStringLiteral("small.jsonl"), small)),
                             readThroughScript(written(QStringLiteral("large.jsonl"), large)), &times))
        << "script: 1 MB " << times.first / 1e6 << " ms, 10 MB " << times.second / 1e6 << " ms";
}

} // namespace developer_activity_lines_test
