/*
 * Checks that XML and binary property lists are read into the Qt values the tests spell out, and
 * that malformed input gives no value but a message. The XML cases are plain text, while most of
 * the binary ones are built with BinaryPlist: a test appends raw objects, which refer to each
 * other by position in the list, and bytes() adds the header, the offset table and the trailer. A
 * trailer field set by hand overrides the computed one, so a refusal case can falsify one detail
 * of an otherwise consistent file. The last test goes through real files and checks that errors
 * start with the path.
 */
#include "platform/PropertyList.h"

#include "support/TemporaryHome.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>

using platform::PropertyList;

namespace {

// Fills the bytes from the last to the first, taking the lowest eight bits each time: 300,000 in
// four bytes becomes 00 04 93 e0. Bits that do not fit are dropped without notice, so the caller
// must choose a size wide enough. A size of zero gives an empty array, which the case with offset
// size zero relies on to be built at all.
QByteArray bigEndian(quint64 value, int size)
{
    QByteArray bytes(size, '\0');
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[i] = char(value & 0xff);
    return bytes;
}

// A binary property list made of hand-written objects, so that every field a hostile file could
// falsify is in the test's hands. Trailer fields left unset are computed from the objects.
struct BinaryPlist
{
    // An object's position here is the number that references and the top field use for it, so
    // inserting one in front renumbers all the later ones.
    QList<QByteArray> objects;
    quint64 top = 0;
    // One byte reaches offsets up to 255 only; a list with more object bytes than that needs a
    // larger size, or its table would hold cut-off offsets.
    int offsetSize = 1;
    int referenceSize = 1;
    std::optional<quint64> objectCount;
    std::optional<quint64> tableOffset;
    std::optional<quint64> offsetOverride; // written for the last object in place of its real offset

    // Lays out the eight-byte header, the objects, one offset for each object and the 32-byte
    // trailer: six zero bytes, two sizes of one byte and three numbers of eight. For the objects
    // a1 01 and 52 6f 6b the offsets are 8 and 10, the table starts at 13, the trailer at 15, and
    // the whole is 47 bytes long.
    QByteArray bytes() const
    {
        QByteArray data("bplist00");
        QList<quint64> offsets;
        for (const QByteArray &object : objects) {
            offsets.append(quint64(data.size()));
            data += object;
        }
        // Replaced only after all offsets are collected, so the objects and the table's position
        // stay true and just this entry lies. There must be at least one object, since last() may
        // not be called on an empty list.
        if (offsetOverride)
            offsets.last() = *offsetOverride;
        const quint64 table = quint64(data.size());
        for (quint64 offset : offsets)
            data += bigEndian(offset, offsetSize);
        data += QByteArray(6, '\0');
        data += char(offsetSize);
        data += char(referenceSize);
        data += bigEndian(objectCount.value_or(quint64(objects.size())), 8);
        data += bigEndian(top, 8);
        data += bigEndian(tableOffset.value_or(table), 8);
        return data;
    }
};

// A string object: the marker's high half is 5 and its low half the length, so "ok" is 52 6f 6b.
// The text must stay below 15 characters, because a low half of f means that a separate count
// follows.
QByteArray ascii(const char *text)
{
    return QByteArray(1, char(0x50 | qstrlen(text))) + text;
}

// An array object: a marker with the number of elements in its low half, then one byte for each
// reference. It fits only a referenceSize of 1, fewer than 15 elements and object numbers up to
// 255.
QByteArray array(std::initializer_list<int> references)
{
    QByteArray bytes(1, char(0xA0 | int(references.size())));
    for (int reference : references)
        bytes += char(reference);
    return bytes;
}

} // namespace

TEST(PropertyList, ReadsTheXmlFormWithEveryValueType)
{
    // The odd forms are deliberate: entities and a CDATA section must join into one string, spaces
    // around an integer and line breaks in base64 must not matter, and the unsigned number is the
    // largest that 64 bits hold.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <!-- a comment -->
  <key>Label</key><string>ai.openclaw.gateway</string>
  <key>Quoted</key><string>Tom &amp; Jerry&apos;s &lt;dir&gt; <![CDATA[<raw>]]></string>
  <key>Empty</key><string/>
  <key>ProgramArguments</key>
  <array>
    <string>/usr/bin/node</string>
    <string>gateway</string>
  </array>
  <key>Count</key><integer> -42 </integer>
  <key>Hex</key><integer>0x1F</integer>
  <key>Unsigned</key><integer>18446744073709551615</integer>
  <key>Ratio</key><real>2.5</real>
  <key>On</key><true/>
  <key>Off</key><false/>
  <key>When</key><date>2024-01-02T03:04:05Z</date>
  <key>Bytes</key><data>
    AAH/
  </data>
  <key>Nested</key><dict><key>List</key><array/></dict>
</dict>
</plist>
)";
    QString error;
    const auto value = PropertyList::read(xml, &error);
    ASSERT_TRUE(value) << error.toStdString();
    // The base64 text AAH/ decodes to 00 01 ff. Its expected value is given with a length of 3, as
    // a plain C string would end at the leading zero byte.
    const QVariantMap expected = {
        {QStringLiteral("Label"), QStringLiteral("ai.openclaw.gateway")},
        {QStringLiteral("Quoted"), QStringLiteral("Tom & Jerry's <dir> <raw>")},
        {QStringLiteral("Empty"), QString()},
        {QStringLiteral("ProgramArguments"), QVariantList{QStringLiteral("/usr/bin/node"), QStringLiteral("gateway")}},
        {QStringLiteral("Count"), qint64(-42)},
        {QStringLiteral("Hex"), qint64(31)},
        {QStringLiteral("Unsigned"), std::numeric_limits<quint64>::max()},
        {QStringLiteral("Ratio"), 2.5},
        {QStringLiteral("On"), true},
        {QStringLiteral("Off"), false},
        {QStringLiteral("When"), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC)},
        {QStringLiteral("Bytes"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("Nested"), QVariantMap{{QStringLiteral("List"), QVariantList()}}},
    };
    EXPECT_EQ(value->toMap(), expected);
    // Comparing variants converts between number types, so the map comparison would also pass for
    // an int of -42. The stored type needs this check of its own.
    EXPECT_EQ(value->toMap().value(QStringLiteral("Count")).typeId(), QMetaType::LongLong);
}

TEST(PropertyList, RefusesMalformedXml)
{
    struct Case
    {
        const char *name;
        QByteArray xml;
    };
    // A bomb of nested entities; the reader's expansion limit must stop it.
    QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    // Ten levels, b to k, each naming the level before it three times: &k; stands for 3^10 =
    // 59,049 copies of the text of a, from a document of well under a kilobyte.
    for (char level = 'b'; level <= 'k'; ++level)
        bomb += QByteArray("<!ENTITY ") + level + " \"" + QByteArray("&") + char(level - 1) + ";" + QByteArray("&")
            + char(level - 1) + ";" + QByteArray("&") + char(level - 1) + ";\">";
    bomb += "]><plist><string>&k;</string></plist>";
    // Every array here is closed properly, so the depth of 5000 is the only reason to refuse it.
    const QByteArray deep = QByteArray("<plist>") + QByteArray("<array>").repeated(5000)
        + QByteArray("</array>").repeated(5000) + "</plist>";
    // Each entry is meant to break one rule. The integer beyond 64 bits is exactly one more than
    // the largest value that the test above expects to be read.
    const QList<Case> cases = {
        {"empty input", ""},
        {"not xml at all", "{ Label = x; }"},
        {"unclosed element", "<plist><dict><key>a</key><string>b</string>"},
        {"empty plist", "<plist></plist>"},
        {"two top-level values", "<plist><string>a</string><string>b</string></plist>"},
        {"value without key", "<plist><dict><string>a</string></dict></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"unknown element", "<plist><number>1</number></plist>"},
        {"element inside a string", "<plist><string>a<b/></string></plist>"},
        {"stray text in a dict", "<plist><dict>text<key>a</key><true/></dict></plist>"},
        {"integer with letters", "<plist><integer>12a</integer></plist>"},
        {"integer beyond 64 bits", "<plist><integer>18446744073709551616</integer></plist>"},
        {"real that is not a number", "<plist><real>one</real></plist>"},
        {"data that is not base64", "<plist><data>@@@@</data></plist>"},
        {"invalid date", "<plist><date>yesterday</date></plist>"},
        {"text in true", "<plist><true>yes</true></plist>"},
        {"undeclared entity", "<plist><string>&nope;</string></plist>"},
        {"entity bomb", bomb},
        {"deep nesting", deep},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(PropertyList::read(c.xml, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(PropertyList, ReadsTheBinaryFormThatFoundationWrites)
{
    // Written by Python's plistlib, which follows Apple's writer (a 16-byte integer included).
    const QByteArray binary = QByteArray::fromHex(
        "62706c6973743030dd0102030405060708090a0b0c0d0e0f1011121314191a1b1e1f205342696755427974657355436f756e7455"
        "456d7074795448756765554c6162656c564e6573746564534f6666524f6e5f101050726f6772616d417267756d656e7473555261"
        "74696f5454657874545768656e130000010000000000430001ff13fffffffffffffffbd0140000000000000000ffffffffffffff"
        "ff5f101361692e6f70656e636c61772e67617465776179d11516516ba21718516110010809a21c1d5d2f7573722f62696e2f6e6f"
        "64655767617465776179233fe0000000000000670047007200fc00df0065002027133341c5a1da528000000823272d33393e444b"
        "4f52656b70757e828b8c9db3b6b8bbbdbfc0c1c4d2dae3f2000000000000010100000000000000210000000000000000000000000"
        "00000fb");
    QString error;
    const auto value = PropertyList::read(binary, &error);
    ASSERT_TRUE(value) << error.toStdString();
    // Some values show how the format stores them. The date is a count of seconds from the start
    // of 2001: 8401 days and 11,045 seconds make 725,857,445. Huge takes a 16-byte integer because
    // an eight-byte one is signed, as Count shows with its -5 in eight bytes. Text has characters
    // beyond ASCII and is stored as seven UTF-16 units.
    const QVariantMap expected = {
        {QStringLiteral("Label"), QStringLiteral("ai.openclaw.gateway")},
        {QStringLiteral("ProgramArguments"), QVariantList{QStringLiteral("/usr/bin/node"), QStringLiteral("gateway")}},
        {QStringLiteral("Count"), qint64(-5)},
        {QStringLiteral("Big"), qint64(1) << 40},
        {QStringLiteral("Huge"), std::numeric_limits<quint64>::max()},
        {QStringLiteral("On"), true},
        {QStringLiteral("Off"), false},
        {QStringLiteral("Ratio"), 0.5},
        {QStringLiteral("When"), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC)},
        {QStringLiteral("Bytes"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("Text"), QStringLiteral("Grüße ✓")},
        {QStringLiteral("Empty"), QVariantMap()},
        {QStringLiteral("Nested"), QVariantMap{{QStringLiteral("k"), QVariantList{QStringLiteral("a"), qint64(1)}}}},
    };
    EXPECT_EQ(value->toMap(), expected);
}

TEST(PropertyList, SharedReferencesAreDecodedOnce)
{
    // Each array holds its predecessor twice: 2^60 elements if expanded, a few bytes when shared.
    BinaryPlist plist;
    plist.objects.append(ascii("x"));
    // Array number n sits at position n and refers twice to position n - 1, with the string at 0,
    // so the top object must be 60.
    for (int level = 1; level <= 60; ++level)
        plist.objects.append(array({level - 1, level - 1}));
    plist.top = 60;
    const auto value = PropertyList::read(plist.bytes());
    ASSERT_TRUE(value);
    // Follows a single path, the second element at each of the 60 levels. Comparing with a fully
    // built expected value would make the test itself expand the sharing.
    QVariant innermost = *value;
    for (int level = 0; level < 60; ++level)
        innermost = innermost.toList().at(1);
    EXPECT_EQ(innermost, QStringLiteral("x"));
}

TEST(PropertyList, RefusesHostileBinaryInput)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // Applies the change before the bytes are laid out, so the offsets and trailer fields that are
    // not overridden still match the changed objects.
    auto with = [](auto change) {
        BinaryPlist plist;
        plist.objects = {array({1}), ascii("ok")};
        change(plist);
        return plist.bytes();
    };
    BinaryPlist chain; // deeper than any real file
    chain.offsetSize = 2;
    // Array n refers to n + 1 and the string is number 200. With two bytes an array the last
    // offset is 8 + 400 = 408, hence the two-byte offsets; the references still fit in one.
    for (int level = 0; level < 200; ++level)
        chain.objects.append(array({level + 1}));
    chain.objects.append(ascii("end"));
    const QByteArray valid = with([](BinaryPlist &) {});
    // Without this, a fault in the baseline would make the cases derived from it pass for the
    // wrong reason.
    ASSERT_TRUE(PropertyList::read(valid)) << "the baseline must read";

    const QList<Case> cases = {
        {"header only", "bplist00"},
        {"unknown version", "bplist17" + valid.mid(8)},
        {"truncated", valid.left(valid.size() - 1)},
        {"no objects", with([](BinaryPlist &p) { p.objectCount = 0; })},
        {"top object past the table", with([](BinaryPlist &p) { p.top = 2; })},
        {"offset table beyond the file", with([](BinaryPlist &p) { p.tableOffset = 1u << 30; })},
        {"offset table inside the header", with([](BinaryPlist &p) { p.tableOffset = 4; })},
        {"object count beyond the table", with([](BinaryPlist &p) { p.objectCount = quint64(1) << 62; })},
        {"offset size zero", with([](BinaryPlist &p) { p.offsetSize = 0; })},
        {"reference size nine", with([](BinaryPlist &p) { p.referenceSize = 9; })},
        {"offset into the trailer", with([](BinaryPlist &p) { p.offsetOverride = 200; })},
        {"offset into the header", with([](BinaryPlist &p) { p.offsetOverride = 2; })},
        {"reference out of range", with([](BinaryPlist &p) { p.objects[0] = array({7}); })},
        {"array containing itself", with([](BinaryPlist &p) { p.objects[0] = array({0}); })},
        {"two arrays containing each other", with([](BinaryPlist &p) {
             // The cycle closes only at the second step, 0 to 1 to 0, so comparing a reference
             // with the number of its own array would not find it.
             p.objects = {array({1}), array({0})};
         })},
        {"string longer than the file",
         with([](BinaryPlist &p) { p.objects[1] = QByteArray("\x5f\x12\x7f\xff\xff\xff") + "ok"; })},
        {"array count larger than the file", with([](BinaryPlist &p) {
             // The count is 2^62 in an eight-byte integer, with a single reference behind it.
             // Multiplied by an element size of four bytes or a multiple of it, the count wraps to
             // zero in 64 bits, so a size check must not rely on that product.
             p.objects[0] = QByteArray::fromHex("af13"
                                                "4000000000000000")
                 + '\1';
         })},
        {"count that is not an integer",
         with([](BinaryPlist &p) { p.objects[0] = QByteArray::fromHex("af5101") + '\1'; })},
        {"dictionary key that is not a string", with([](BinaryPlist &p) {
             // The one entry uses object 1 as both key and value, and object 1 is the integer 1,
             // so the key has the wrong type while both references are in range.
             p.objects = {QByteArray::fromHex("d10101"), QByteArray::fromHex("1001")};
         })},
        {"integer of 32 bytes",
         with([](BinaryPlist &p) { p.objects[1] = QByteArray::fromHex("15") + QByteArray(32, '\0'); })},
        {"null object", with([](BinaryPlist &p) { p.objects[1] = QByteArray::fromHex("00"); })},
        {"unknown marker", with([](BinaryPlist &p) { p.objects[1] = QByteArray::fromHex("f0"); })},
        {"date far out of range",
         with([](BinaryPlist &p) { p.objects[1] = QByteArray::fromHex("337fefffffffffffff"); })},
        {"chain nested too deeply", chain.bytes()},
        // One reference repeated hundreds of thousands of times: each element would take far
        // more memory than its byte of the file. Refused before the memory is taken.
        {"one reference repeated past what the file could hold", with([](BinaryPlist &p) {
             // The count is honest and all 300,000 references are there and in range, so checks of
             // lengths and positions alone would let this through.
             p.objects[0] = QByteArray::fromHex("af12") + bigEndian(300'000, 4) + QByteArray(300'000, '\1');
         })},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(PropertyList::read(c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(PropertyList, ReadFileNamesThePathInItsErrors)
{
    TemporaryHome home;
    home.write(QStringLiteral("good.plist"), "<plist><string>hello</string></plist>");
    home.write(QStringLiteral("bad.plist"), "<plist><string>hello</plist>");
    QDir().mkpath(home.filePath(QStringLiteral("folder.plist")));
    // Opening a FIFO without a writer would block forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.filePath(QStringLiteral("fifo.plist"))).constData(), 0600), 0);

    EXPECT_EQ(PropertyList::readFile(home.filePath(QStringLiteral("good.plist"))), QVariant(QStringLiteral("hello")));
    // The failures come from different stages, one from parsing and the others from a path that is
    // missing or not a regular file, yet all must name the path in the same way.
    for (const QString &name : {QStringLiteral("bad.plist"), QStringLiteral("missing.plist"),
                                QStringLiteral("folder.plist"), QStringLiteral("fifo.plist")}) {
        // A new string for each name, so that a message left by the previous file cannot satisfy
        // the check.
        QString error;
        EXPECT_FALSE(PropertyList::readFile(home.filePath(name), &error)) << name.toStdString();
        EXPECT_TRUE(error.startsWith(home.filePath(name) + QStringLiteral(": "))) << error.toStdString();
    }
    QString error;
    PropertyList::readFile(home.filePath(QStringLiteral("missing.plist")), &error);
    EXPECT_TRUE(error.endsWith(QStringLiteral("No such file or directory"))) << error.toStdString();
}
