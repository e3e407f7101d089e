/*
 * Checks how SystemProfile turns Linux system files into a chip name, a machine name and a system
 * version. The first tests give text straight to the three parsing functions. Later ones lay out
 * files below a temporary root and call current, which picks the files, parses them and falls back
 * when nothing usable is found. The last ones read the real computer, where only loose bounds can
 * be checked, and compare profiles for equality.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Models/SystemProfile.hpp"
#include "Platform/Files.hpp"
#include "support/TempDir.hpp"

namespace system_profile_tests {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

const fs::path fixtures = fs::path(ORVIK_FIXTURES_DIR) / "machine";

// Throws when the fixture can't be read. An empty string in its place could go unnoticed, because
// the ARM cpuinfo case expects "Unknown chip", the same result as an empty file.
std::string fixture(const char* name) {
  const auto text = Files::readFile(fixtures / name);
  if (!text) throw std::runtime_error(std::string("missing fixture ") + name);
  return *text;
}

// Writes `files` (path below the root, content) into `root`, making folders on the way.
void lay(const fs::path& root, const std::map<std::string, std::string>& files) {
  for (const auto& [relative, content] : files) {
    const fs::path path = root / relative;
    fs::create_directories(path.parent_path());
    // Binary mode writes the bytes as they are given. The stream is a temporary, so it is flushed
    // and closed at the end of this statement, before a test reads the file.
    std::ofstream(path, std::ios::binary) << content;
  }
}

}  // namespace

TEST(SystemProfile, ReadsTheChipFromTheFirstNonBlankModelNameLine) {
  struct Case {
    const char* what;
    std::string cpuinfo;
    std::string chip;
  };
  // The key has to be exactly "model name", so "model\t\t: 142" gives nothing. The value starts
  // after the first colon and is trimmed: "Vendor: X 9000  " keeps its inner colon and loses the
  // blanks at its end. The lone byte 0xff is replaced by the three bytes EF BF BD, which are
  // U+FFFD in UTF-8.
  const Case cases[] = {
      {"x86 with one line per processor", fixture("cpuinfo-x86_64"), "Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz"},
      {"64-bit ARM has no model name, and its Model line is the board", fixture("cpuinfo-aarch64"), "Unknown chip"},
      {"empty file", "", "Unknown chip"},
      {"the plain model number is not the name", "model\t\t: 142\n", "Unknown chip"},
      {"the first processor names the chip", "model name\t: First\n\nmodel name\t: Second\n", "First"},
      {"blank value is skipped", "model name\t:   \nmodel name\t: AMD Ryzen 7 7840U\n", "AMD Ryzen 7 7840U"},
      {"32-bit ARM", "processor\t: 0\nmodel name\t: ARMv7 Processor rev 4 (v7l)\n", "ARMv7 Processor rev 4 (v7l)"},
      {"colon inside the value", "model name\t: Vendor: X 9000  \n", "Vendor: X 9000"},
      {"no final line break", "model name : AMD EPYC", "AMD EPYC"},
      {"bytes that are not UTF-8", "model name\t: Chip \xff\n", "Chip \xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemProfile::chipFromCPUInfo(c.cpuinfo), c.chip) << c.what;
}

TEST(SystemProfile, CleansModelTextsAndHidesUnfilledPlaceholders) {
  struct Case {
    std::string text;
    std::string machine;
  };
  // An empty result means that no model is known; filler texts, blanks and a lone NUL byte all
  // lead there. The NUL case passes its length because a string built from the bare literal would
  // end before the NUL and be empty.
  const Case cases[] = {
      {fixture("device-tree-model"), "Raspberry Pi 4 Model B Rev 1.4"},
      {"ThinkPad X1 Carbon Gen 11\n", "ThinkPad X1 Carbon Gen 11"},
      {"Standard PC (Q35 + ICH9, 2009)\n", "Standard PC (Q35 + ICH9, 2009)"},
      {"To Be Filled By O.E.M.\n", ""},
      {"To be filled by O.E.M.\n", ""},
      {"System Product Name\n", ""},
      {"Default string\n", ""},
      {"  \n", ""},
      {std::string("\0", 1), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemProfile::machineFromModelText(c.text), c.machine) << c.text;
}

// Values follow shell quoting. Single quotes keep backslashes, while in double quotes a backslash
// is dropped before a quote, a dollar sign, a backslash or a backtick and stays before other
// characters such as n. Adjacent quoted parts are joined, so "Arch"' Linux' gives Arch Linux.
TEST(SystemProfile, ReadsPrettyNameAsTheShellWould) {
  struct Case {
    const char* what;
    std::string osRelease;
    std::string version;
  };
  // The last assignment wins only if it can be parsed: after "Good", a line with an open quote
  // leaves "Good" in place. Blanks go both around the quotes and at the ends of the quoted text.
  // An empty value gives "Linux", just as a missing key does.
  const Case cases[] = {
      {"double quotes", fixture("os-release-debian"), "Debian GNU/Linux 12 (bookworm)"},
      {"single quotes keep backslashes", "PRETTY_NAME='Fedora Linux 40 \\(Workstation\\)'\n",
       "Fedora Linux 40 \\(Workstation\\)"},
      {"escapes inside double quotes", "PRETTY_NAME=\"My \\\"Home\\\" \\$OS \\\\ \\`1\\`\"\n",
       "My \"Home\" $OS \\ `1`"},
      {"other backslashes in double quotes stay", "PRETTY_NAME=\"a\\nb\"\n", "a\\nb"},
      {"unquoted", "PRETTY_NAME=Alpine\n", "Alpine"},
      {"escaped space unquoted", "PRETTY_NAME=My\\ Linux\n", "My Linux"},
      {"quoted parts joined", "PRETTY_NAME=\"Arch\"' Linux'\n", "Arch Linux"},
      {"the last assignment wins", "PRETTY_NAME=\"One\"\nPRETTY_NAME=\"Two\"\n", "Two"},
      {"an open quote is skipped", "PRETTY_NAME=\"Good\"\nPRETTY_NAME=\"Broken\n", "Good"},
      {"comments and look-alike keys are ignored",
       "# PRETTY_NAME=\"No\"\n#PRETTY_NAME=No\nXPRETTY_NAME=No\nPRETTY_NAMES=No\nPRETTY_NAME =No\nNAME=Real\n",
       "Linux"},
      {"Windows line ends", "NAME=x\r\nPRETTY_NAME=\"openSUSE Tumbleweed\"\r\n", "openSUSE Tumbleweed"},
      {"surrounding white space", "  PRETTY_NAME=\"  Ubuntu 24.04 LTS \"  \n", "Ubuntu 24.04 LTS"},
      {"empty value", "PRETTY_NAME=\"\"\n", "Linux"},
      {"no file content", "", "Linux"},
      {"value with an equals sign", "PRETTY_NAME=\"a=b\"\n", "a=b"},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemProfile::systemVersionFromOSRelease(c.osRelease), c.version) << c.what;
}

TEST(SystemProfile, ReadsEachFactFromItsFileUnderTheRoot) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::string chip;
    std::string machine;
    // Compared with profile.macOS, the field that holds the Linux system name here.
    std::string version;
  };
  // The cases fix the order in which files are tried. The firmware's product_name gives way to a
  // device tree model when it holds a placeholder, and the device tree is found under proc as well
  // as under sys/firmware. For the version, etc/os-release goes before usr/lib/os-release. An
  // apostrophe inside double quotes is plain text, so "Admin's" is a complete value.
  const Case cases[] = {
      {"x86 laptop",
       {{"proc/cpuinfo", fixture("cpuinfo-x86_64")},
        {"sys/class/dmi/id/product_name", "ThinkPad T480s\n"},
        {"etc/os-release", fixture("os-release-debian")}},
       "Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz",
       "ThinkPad T480s",
       "Debian GNU/Linux 12 (bookworm)"},
      {"ARM board with a device tree",
       {{"proc/cpuinfo", fixture("cpuinfo-aarch64")},
        {"proc/device-tree/model", fixture("device-tree-model")},
        {"usr/lib/os-release", "PRETTY_NAME=\"Raspbian\"\n"}},
       "Unknown chip",
       "Raspberry Pi 4 Model B Rev 1.4",
       "Raspbian"},
      {"firmware placeholder gives way to the device tree",
       {{"sys/class/dmi/id/product_name", "To Be Filled By O.E.M.\n"},
        {"sys/firmware/devicetree/base/model", fixture("device-tree-model")}},
       "Unknown chip",
       "Raspberry Pi 4 Model B Rev 1.4",
       "Linux"},
      {"etc/os-release comes before usr/lib/os-release",
       {{"etc/os-release", "PRETTY_NAME=\"Admin's\"\n"}, {"usr/lib/os-release", "PRETTY_NAME=\"Vendor's\"\n"}},
       "Unknown chip",
       "",
       "Admin's"},
      {"nothing readable", {}, "Unknown chip", "", "Linux"},
  };
  for (const Case& c : cases) {
    // Each case gets its own root, so a file laid out for one can't answer for a file that the
    // next leaves out.
    orvik::test::TempDir root;
    lay(root.path(), c.files);
    // The first path is the root that the system files are looked up under, the second the home
    // folder whose free space is measured. One temporary folder serves as both here.
    const SystemProfile profile = SystemProfile::current({root.path(), root.path()});
    EXPECT_EQ(profile.chip, c.chip) << c.what;
    EXPECT_EQ(profile.machine, c.machine) << c.what;
    EXPECT_EQ(profile.macOS, c.version) << c.what;
  }
}

TEST(SystemProfile, FactsThatCannotBeReadTakeTheirFallbacks) {
  orvik::test::TempDir root;
  // Folders where files belong read as missing instead of failing.
  fs::create_directories(root / "proc/cpuinfo");
  fs::create_directories(root / "sys/class/dmi/id/product_name");
  fs::create_directories(root / "etc/os-release");

  // The first home is an absolute path to a folder that was never made, the second a relative
  // path. Both give 0 free space instead of an error.
  for (const fs::path& home : {root / "no-such-folder", fs::path("relative/home")}) {
    const SystemProfile profile = SystemProfile::current({root.path(), home});
    EXPECT_EQ(profile.chip, "Unknown chip");
    EXPECT_EQ(profile.machine, "");
    EXPECT_EQ(profile.macOS, "Linux");
    EXPECT_EQ(profile.freeDiskGB, 0) << home;
  }
}

TEST(SystemProfile, MeasuresMemoryAndFreeSpaceOfTheHomeFolder) {
  orvik::test::TempDir home;
  // The real root is used because memory is read from the running system. The amounts differ
  // between computers, so the test asks only that they are above zero.
  const SystemProfile profile = SystemProfile::current({"/", home.path()});
  EXPECT_GT(profile.memoryGB, 0);
  EXPECT_GT(profile.freeDiskGB, 0);
}

// Calls current without paths, so its defaults are used. The machine name is not checked because
// it may rightly be empty, while chip and version have fallback texts and can't be.
TEST(SystemProfile, DescribesThisComputer) {
  const SystemProfile profile = SystemProfile::current();
  EXPECT_FALSE(profile.chip.empty());
  EXPECT_FALSE(profile.macOS.empty());
  EXPECT_GT(profile.memoryGB, 0);
}

TEST(SystemProfile, EqualityComparesEveryField) {
  // The machine name is left out, so it takes its default, the empty string. Designated
  // initializers must stay in the order in which the struct declares its fields.
  const SystemProfile base{.chip = "AMD EPYC", .memoryGB = 16, .freeDiskGB = 100, .macOS = "Linux"};
  EXPECT_EQ(base.machine, "");
  EXPECT_EQ(base, base);
  auto changed = base;
  changed.machine = "KVM";
  EXPECT_NE(changed, base);
  // Starts again from base so that only the free space differs; otherwise the changed machine name
  // alone would make the profiles unequal.
  changed = base;
  changed.freeDiskGB = 99;
  EXPECT_NE(changed, base);
}

}  // namespace system_profile_tests
