// Machine details: the model-year table, the lines built from what the system says on macOS and on
// Linux, the refresh on a worker and the copied text.
#include "install/InstallWorld.h"
#include "support/ControllerFixture.h"

#include <QtCore/QTemporaryDir>

namespace machine_details_test {

using platform::MachineFacts;
using platform::MachineIdentity;

// Pins how machineYear decides. The trimmed identifier is matched first, by prefix, and only an
// identifier that no rule covers leaves the answer to the chip in the model name. When neither
// says anything the result is nullopt, not a guess.
TEST(MachineDetails, YearFromTheIdentifierThenTheName)
{
    struct Case
    {
        const char *identifier;
        const char *name;
        // nullopt means that no year is known, which callers can tell apart from a year that is an
        // empty string.
        std::optional<QString> expected;
    };
    // In the row for "Mac14,2" no identifier rule applies, so the "M2" in the name gives 2023.
    // "Mac13,2" does have a rule, so it gives 2022 even though its name mentions an M1.
    const Case cases[] = {
        {"Mac14,13", "Mac Studio", QStringLiteral("2023")},
        {"Mac14,14", "", QStringLiteral("2023")},
        {" Mac13,1\n", "", QStringLiteral("2022")},            // trimmed first
        {"Mac13,10", "", QStringLiteral("2022")},              // "Mac13,1" is a prefix of it
        {"Mac13,2", "MacBook Pro (M1)", QStringLiteral("2022")}, // the identifier wins
        {"Mac15,3", "", QStringLiteral("2023/2024")},
        {"Mac16,1", "", QStringLiteral("2024/2025")},
        {"Mac14,2", "MacBook Air (M2)", QStringLiteral("2023")}, // no identifier rule: the name's
        {"mac15,3", "", std::nullopt},                         // identifiers are case-sensitive
        {"MacBookPro18,1", "MacBook Pro (M1 Pro)", QStringLiteral("2020/2022")},
        {"Mac99,1", "iMac", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InstallController::machineYear(QString::fromUtf8(c.identifier), QString::fromUtf8(c.name)), c.expected)
            << c.identifier << " / " << c.name;
}

// Each known fact gives one line, in the order model, year, ID, disk, system. An unknown one drops
// its whole line rather than leaving a label with nothing after it, and the text has no trailing
// line break.
TEST(MachineDetails, LinesForWhatIsKnown)
{
    struct Case
    {
        const char *name;
        // The rows fill this by position: name, identifier, disk, macOS version, build, then the
        // raw os-release text. Changing the order of its members would shift the values in these
        // rows.
        MachineFacts facts;
        QString expected;
    };
    // The year line is derived, not given: in the first row "Mac15,3" goes through the identifier
    // rule and becomes 2023/2024. In the Linux rows the quotes around the os-release values are
    // removed, and NAME serves only when PRETTY_NAME is absent.
    const Case cases[] = {
        {"a Mac, everything known",
         {QStringLiteral("MacBook Pro"), QStringLiteral("Mac15,3"), QStringLiteral("Macintosh HD"), QStringLiteral("14.5"),
          QStringLiteral("23F79"), {}},
         QStringLiteral("Model: MacBook Pro\nYear: 2023/2024\nID: Mac15,3\nDisk: Macintosh HD\nmacOS 14.5 (23F79)")},
        {"empty build version: empty parentheses", {{}, {}, {}, QStringLiteral("14.5"), {}, {}},
         QStringLiteral("macOS 14.5 ()")},
        {"no identifier and no name: no model, year or ID line",
         {{}, {}, QStringLiteral("Macintosh HD"), QStringLiteral("14.5"), QStringLiteral("23F79"), {}},
         QStringLiteral("Disk: Macintosh HD\nmacOS 14.5 (23F79)")},
        {"nothing known", {}, QString()},
        {"Linux: the firmware's name and the system, no Mac year for an M1 in a PC's name",
         {QStringLiteral("Nettop M1"), {}, {}, {}, {},
          QStringLiteral("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n")},
         QStringLiteral("Model: Nettop M1\nDebian GNU/Linux 12 (bookworm)")},
        {"Linux without a pretty name", {{}, {}, {}, {}, {}, QStringLiteral("NAME='Alpine Linux'\n")},
         QStringLiteral("Alpine Linux")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InstallController::machineDetailsText(c.facts), c.expected) << c.name;
}

TEST(MachineDetails, MacFactsComeFromTheFiveCommandsInOrder)
{
    QStringList ran;
    // The command is appended before the size is read, so the first one gets "answer 1". The
    // spaces and the line break around each answer check that readMac trims what it stores.
    const MachineFacts facts = MachineIdentity::readMac([&ran](const QString &command) {
        ran.append(command);
        return QStringLiteral("  answer %1\n").arg(ran.size());
    });
    EXPECT_EQ(ran, MachineIdentity::macCommands());
    // Comparing with macCommands() alone would still pass if that list itself changed, so two
    // commands are also spelled out here.
    EXPECT_TRUE(ran.value(0).startsWith(QStringLiteral("/usr/sbin/system_profiler SPHardwareDataType 2>/dev/null")));
    EXPECT_EQ(ran.value(2), QStringLiteral("/usr/bin/sw_vers -productVersion"));
    // The commands run in a different order from the fields: the fifth answer is the disk name and
    // stands third, while the third and fourth answers are the version and the build.
    EXPECT_EQ(facts, (MachineFacts{QStringLiteral("answer 1"), QStringLiteral("answer 2"), QStringLiteral("answer 5"),
                                   QStringLiteral("answer 3"), QStringLiteral("answer 4"), {}}));
}

TEST(MachineDetails, LinuxFactsFromTheFirmwareAndOsRelease)
{
    QTemporaryDir folder;
    const QString productName = folder.filePath(QStringLiteral("product_name"));
    const QString osRelease = folder.filePath(QStringLiteral("os-release"));
    QFile product(productName);
    ASSERT_TRUE(product.open(QIODevice::WriteOnly));
    product.write("ThinkCentre M75q Gen 2\n");
    // Closing writes out the buffered text, so readLinux finds the name when it opens the path
    // itself.
    product.close();
    // A container has no firmware table and a system without os-release says nothing about itself.
    EXPECT_EQ(MachineIdentity::readLinux(productName, osRelease),
              (MachineFacts{QStringLiteral("ThinkCentre M75q Gen 2"), {}, {}, {}, {}, {}}));
    // The os-release file is never created, so here both paths are missing and the facts stay
    // empty instead of the read failing.
    EXPECT_EQ(MachineIdentity::readLinux(osRelease, osRelease), MachineFacts{});
}

class MachineDetailsState : public ControllerFixture
{
protected:
    class RecordingClipboard : public TextClipboard
    {
    public:
        void setPlainText(const QString &text) override { copied.append(text); }
        QStringList copied;
    };

    // The members are initialised before this body runs, so the recorder already exists when the
    // core takes it in place of its own clipboard.
    MachineDetailsState() { world.core().clipboard = clipboard; }

    InstallWorld world;
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
};

TEST_F(MachineDetailsState, RefreshAnswersLaterWithThisSystemsDetails)
{
    InstallController &install = world.install;
    install.setMachineDetails(QStringLiteral("stale"));
    install.refreshMachineDetails();
    EXPECT_EQ(install.machineDetails(), QStringLiteral("stale")) << "nothing is read on the main thread";
    // The expected text is read from the same machine through a separate engine, so the test holds
    // on whatever system it runs on.
    const QString expected = InstallController::machineDetailsText(MachineIdentity::read(
        [](const QString &command) { return InstallerEngine().runShell(command, false, true).output; }));
    // Any other text ends the wait, even an empty one, so a machine that tells nothing about
    // itself does not time out.
    ASSERT_TRUE(waitUntil([&install] { return install.machineDetails() != QLatin1String("stale"); }));
    EXPECT_EQ(install.machineDetails(), expected);
}

TEST_F(MachineDetailsState, CopiedTextAndStatus)
{
    world.localModels().setChip(QStringLiteral("Apple M2 Pro"));
    world.localModels().setRam(QStringLiteral("32 GB"));
    // Without details the copied text must end after the memory line, with no blank line left
    // over.
    world.install.setMachineDetails(QString());
    world.install.copyMachineDetails();
    world.install.setMachineDetails(QStringLiteral("Model: Mac mini\nmacOS 14.5 (23F79)"));
    world.install.copyMachineDetails();
    EXPECT_EQ(clipboard->copied, (QStringList{QStringLiteral("Machine\nApple M2 Pro\n32 GB"),
                                              QStringLiteral("Machine\nApple M2 Pro\n32 GB\n\nModel: Mac mini\nmacOS 14.5 (23F79)")}));
    EXPECT_EQ(world.models().modeSwitchStatus(), QStringLiteral("Machine info copied"));
}

} // namespace machine_details_test
