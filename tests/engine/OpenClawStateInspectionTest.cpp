/*
 * Feeds exit codes and lsof listings to OpenClawStateInspection::parse and compares the verdict,
 * which is clear, busy with a list of owners, or failed with a message. No lsof runs here:
 * listings come from recorded fixtures or are spelled out by fields(), while incomplete() and
 * unexpected() build the two failures that quote the output back. The rule behind the table is
 * that a listing with one doubtful spot fails as a whole instead of being reported as clear or
 * partly busy. The last test checks the shell command that would produce such a listing, and has
 * to undo its tool override because that setting outlives the test.
 */
#include "engine/OpenClawStateInspection.h"
#include "platform/ToolPaths.h"
#include "support/FakeTool.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <ostream>

using Owner = OpenClawStateInspection::Owner;

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// inspection type. Inside the unnamed namespace below it would not be found, and a failed
// comparison would no longer show the owners or the message.
void PrintTo(const OpenClawStateInspection &inspection, std::ostream *out)
{
    switch (inspection.kind()) {
    case OpenClawStateInspection::Kind::Clear:
        *out << "clear";
        return;
    case OpenClawStateInspection::Kind::Failed:
        *out << "failed: " << inspection.message().toStdString();
        return;
    case OpenClawStateInspection::Kind::Busy:
        *out << "busy:";
        for (const Owner &owner : inspection.owners())
            *out << " [" << owner.pid << ' ' << owner.command.toStdString() << ' ' << owner.descriptor.toStdString()
                 << ' ' << owner.type.toStdString() << ' ' << owner.path.toStdString() << ']';
        return;
    }
}

namespace {

// Output recorded from lsof with the inspection's own flags (tests/fixtures/lsof/).
QString recorded(const char *name)
{
    // A fixture that cannot be opened is recorded as a failure but the function still returns,
    // with an empty string.
    QFile file(fixturePath(QStringLiteral("lsof/") + QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// Fields as lsof writes them: each ends with NUL, each set with a line feed after its last NUL.
QString fields(const char *text)
{
    // A literal with real NULs would end at the first one when read as a C string, hence the bar.
    // "p7|cperl|\n" becomes p7, NUL, cperl, NUL, line feed, so no row can contain a bar as data.
    QString output = QString::fromUtf8(text);
    output.replace(QLatin1Char('|'), QChar(0));
    return output;
}

// Works on its own copy, since the caller still passes the original with its NULs to parse().
QString shownAsLines(QString output)
{
    return output.replace(QChar(0), QLatin1Char('\n'));
}

// Expected where a listing is there but some set or line in it cannot be accepted, even if the
// sets around it are whole.
OpenClawStateInspection incomplete(const QString &output)
{
    return OpenClawStateInspection::failed(QStringLiteral("File inspection was incomplete or contained warnings.\n")
                                           + shownAsLines(output));
}

// Expected where the output as a whole is no finished listing: nothing at all with exit 0, usage
// text, or a text that breaks off.
OpenClawStateInspection unexpected(const QString &output)
{
    return OpenClawStateInspection::failed(QStringLiteral("File inspection returned an unexpected response.\n")
                                           + shownAsLines(output));
}

struct Case
{
    const char *name;
    int code;
    QString output;
    OpenClawStateInspection expected;
};

} // namespace

TEST(OpenClawStateInspection, ReadsRecordedAndDamagedListingsAndNeverCallsADoubtfulOneClear)
{
    const QString busy = recorded("busy.out");
    // There is one owner per open file, not per process, so pid 14610 appears twice, in the order
    // of the listing.
    const QList<Owner> perlFiles = {
        {14610, QStringLiteral("perl"), QStringLiteral("3"), QStringLiteral("REG"), QStringLiteral("/tmp/openclaw-state/openclaw.json")},
        {14610, QStringLiteral("perl"), QStringLiteral("4"), QStringLiteral("REG"), QStringLiteral("/tmp/openclaw-state/logs/gateway.log")},
    };
    const QString warning = recorded("warning.out");
    const QString missing = recorded("missing-directory.out");
    // Everything from the last "gateway" on is dropped, so the text ends in the middle of a value,
    // without the closing NUL and line feed.
    const QString truncated = busy.left(busy.lastIndexOf(QStringLiteral("gateway")));
    // Process 1 is followed directly by process 2, so it has no file set of its own.
    const QString processWithoutFiles = fields("p1|csleep|\np2|cperl|\nf3|tREG|n/s/a|\n");
    // The command belongs in the process set. Here it turns up after files of that process have
    // already been listed.
    const QString commandAfterFile = fields("p7|\nfcwd|tDIR|n/s|\nf3|tREG|n/s/a|\ncperl|\n");
    const QString noName = fields("p7|cperl|\nf3|tREG|\n");
    const QString noType = fields("p7|cperl|\nf3|n/s/a|\nf4|tREG|n/s/b|\n");
    const QString pidZero = fields("p0|cperl|\nf3|tREG|n/s/a|\n");
    const QString pidLetters = fields("pabc|cperl|\nf3|tREG|n/s/a|\n");
    const QString pidEmpty = fields("p|cperl|\nf3|tREG|n/s/a|\n");
    const QString pidOverflow = fields("p99999999999999999999|cperl|\nf3|tREG|n/s/a|\n");
    // A number conversion that skips trailing whitespace would read this as 7, so the line break
    // must be caught before or apart from the conversion.
    const QString pidLineBreak = fields("p7\n|cperl|\nf3|tREG|n/s/a|\n");
    const QString unknownField = fields("p7|cperl|\nf3|ar|tREG|n/s/a|\n");
    const QString twoTypes = fields("p7|cperl|\nf3|tREG|tDIR|n/s/a|\n");
    const QString twoCommands = fields("p7|cperl|cnode|\nf3|tREG|n/s/a|\n");
    const QString emptyCommand = fields("p7|c|\nf3|tREG|n/s/a|\n");
    const QString emptyDescriptor = fields("p7|cperl|\nf|tREG|n/s/a|\n");
    const QString fileBeforeProcess = fields("f3|tREG|n/s/a|\np7|cperl|\nf4|tREG|n/s/b|\n");
    // The warning line has no NUL and stands between whole sets. The good sets on both sides must
    // not rescue the listing, because the warning means something may have gone unseen.
    const QString warningInside = busy + QStringLiteral("lsof: WARNING: can't stat() fuse file system /run/user\n")
        + fields("p9|cnode|\nf5|tREG|n/s/c|\n");

    // Exit 1 does not decide anything by itself: lsof gives it when nothing is open and also when
    // just some entries are not. With blank output it means clear, with a whole listing the
    // listing counts, and blank output with exit 0 contradicts itself. A working or root directory
    // is ignored only if its type is DIR; the same cwd descriptor with type REG is a holder.
    const QList<Case> cases = {
        {"nothing open (lsof exits 1)", 1, QString(), OpenClawStateInspection::clear()},
        {"only blanks, exit 1", 1, QStringLiteral(" \n\t\n"), OpenClawStateInspection::clear()},
        {"nothing, yet exit 0", 0, QString(), unexpected(QString())},
        {"recorded, exit 1 (some entries not open)", 1, busy, OpenClawStateInspection::busy(perlFiles)},
        {"recorded, exit 0", 0, busy, OpenClawStateInspection::busy(perlFiles)},
        {"only a working directory below", 1, recorded("cwd-only.out"), OpenClawStateInspection::clear()},
        {"root directory below", 0, fields("p7|cchroot|\nfrtd|tDIR|n/s|\n"), OpenClawStateInspection::clear()},
        {"cwd that is not a directory still holds", 0, fields("p7|cx|\nfcwd|tREG|n/s/a|\n"),
         OpenClawStateInspection::busy({{7, QStringLiteral("x"), QStringLiteral("cwd"), QStringLiteral("REG"), QStringLiteral("/s/a")}})},
        {"signed pid", 0, fields("p+7|cperl|\nf3|tREG|n/s/a|\n"),
         OpenClawStateInspection::busy({{7, QStringLiteral("perl"), QStringLiteral("3"), QStringLiteral("REG"), QStringLiteral("/s/a")}})},
        {"exit 2", 2, busy, OpenClawStateInspection::failed(QStringLiteral("File inspection failed (exit 2).\n") + shownAsLines(busy))},
        {"negative exit", -1, QString(), OpenClawStateInspection::failed(QStringLiteral("File inspection failed (exit -1).\n"))},
        {"missing directory (usage text)", 1, missing, unexpected(missing)},
        {"truncated inside a value", 0, truncated, unexpected(truncated)},
        {"warning before the listing", 1, warning, incomplete(warning)},
        {"warning inside the listing", 1, warningInside, incomplete(warningInside)},
        {"process set without files", 0, processWithoutFiles, incomplete(processWithoutFiles)},
        {"command after the first file set", 0, commandAfterFile, incomplete(commandAfterFile)},
        {"file set without name", 0, noName, incomplete(noName)},
        {"file set without type", 0, noType, incomplete(noType)},
        {"pid 0", 0, pidZero, incomplete(pidZero)},
        {"pid of letters", 0, pidLetters, incomplete(pidLetters)},
        {"empty pid", 0, pidEmpty, incomplete(pidEmpty)},
        {"pid too large", 0, pidOverflow, incomplete(pidOverflow)},
        {"pid followed by a line break inside its field", 0, pidLineBreak, incomplete(pidLineBreak)},
        {"unknown field", 0, unknownField, incomplete(unknownField)},
        {"type given twice", 0, twoTypes, incomplete(twoTypes)},
        {"command given twice", 0, twoCommands, incomplete(twoCommands)},
        {"empty command", 0, emptyCommand, incomplete(emptyCommand)},
        {"empty descriptor", 0, emptyDescriptor, incomplete(emptyDescriptor)},
        {"file set before any process", 0, fileBeforeProcess, incomplete(fileBeforeProcess)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OpenClawStateInspection::parse(c.code, c.output), c.expected) << c.name;
}

TEST(OpenClawStateInspection, FailureMessagesShowAtMost4000CharactersWithoutSplittingOne)
{
    // 3999 letters, then an emoji of two code units: the cut keeps it whole.
    const QString output = QString(3999, QLatin1Char('x')) + QStringLiteral("\U0001F600") + QString(50, QLatin1Char('y'));
    // The emoji is the 4000th character, so the expected text has 4001 code units and the 50
    // letters y fall away. The heading line is not counted against the limit.
    const OpenClawStateInspection inspection = OpenClawStateInspection::parse(3, output);
    EXPECT_EQ(inspection.message(),
              QStringLiteral("File inspection failed (exit 3).\n") + QString(3999, QLatin1Char('x')) + QStringLiteral("\U0001F600"));
}

TEST(OpenClawStateInspection, CommandListsFilesBelowTheQuotedDirectoryWithTheConfiguredLsof)
{
    // The override is shared by the whole process, so it is taken back before the result is
    // checked and later tests see the usual lookup.
    platform::ToolPaths::setOverride(platform::Tool::Lsof, QStringLiteral("/fake bin/lsof"));
    const QString command = OpenClawStateInspection::command(QStringLiteral("/Users/a b/.openclaw's"));
    platform::ToolPaths::setOverride(platform::Tool::Lsof, {});
    // A single quote in the path closes the quoting, is added escaped and opens it again. Errors
    // are joined to the output so that parse() sees warnings, the C locale keeps their wording
    // fixed, and starting in / keeps the inspecting shell's own working directory out of the
    // listing.
    EXPECT_EQ(command, QStringLiteral("cd / && LC_ALL=C '/fake bin/lsof' -nP +w -F0pcftn +D '/Users/a b/.openclaw'\\''s' 2>&1"));
}
