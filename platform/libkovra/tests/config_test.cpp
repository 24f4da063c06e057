// Settings files: what a program writes comes back unchanged, hand-edited
// files are read sensibly, and saving never leaves a broken file behind.
#include "libkovra.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tempFolder.h"
#include "unprivileged.h"

namespace {

// Kind 1 marks both keys as quoted text, and the {nullptr, 0} record ends the list;
// Config_sectionRecordCount counts the two records before it.
const ConfigKey COMMON_KEYS[] = {{"DefaultMaterial", 1}, {"TerminalArgs", 1}, {nullptr, 0}};
const ConfigKey GUI_KEYS[] = {
    {"WindowMainWidth", 0}, {"WindowMainMaximized", 0}, {"ViewStatusbar", 0}, {nullptr, 0}};
// The ids 1 and 3 are the program's own numbers, not positions: Config_sectionRecordCount takes
// the position, so index 0 is Common, 1 is GUI and 2 is the terminating record.
const ConfigSection SCHEMA[] = {
    {1, "Common", COMMON_KEYS}, {3, "GUI", GUI_KEYS}, {-1, nullptr, nullptr}};

// Returns "<missing>" for an absent key, so a test can tell it from an empty value (""). size
// defaults to the whole buffer; smaller sizes test cutting, and 0 lets Config_getValue fall back
// to 256 bytes, which still fits in the 1024-byte buffer.
std::string valueOf(const Config* config, const char* section, const char* key, size_t size = 1024)
{
    char buffer[1024] = "unchanged";
    if (!Config_getValue(config, section, key, buffer, size)) {
        return "<missing>";
    }
    return buffer;
}

// Owns one configuration for a test's scope; Config_destroy takes the address of the pointer
// rather than the pointer itself.
struct ConfigPtr {
    Config* config = Config_create();
    ~ConfigPtr() { Config_destroy(&config); }
};

// Values set in program order must come back exactly: "Yes and more" with length 3 is stored as
// "Yes", and "a\nb\r\nc" reads back as "a b  c" because the \r and the \n of the CRLF each become
// one blank.
TEST(Config, WrittenValuesReadBackIncludingBlanksAndKeysBeyondTheSchema)
{
    TempFolder folder("kovra-config-");
    const std::string path = folder.file("kovradevice.kovr");
    {
        // The writing configuration lives in its own block, so it is destroyed before the file is
        // read into a fresh one.
        ConfigPtr out;
        Config_removeAll(out.config);
        // The loop stops at the record with a NULL name; the size hints passed are 2 for Common
        // and 3 for GUI.
        for (int i = 0; SCHEMA[i].name; ++i) {
            ASSERT_TRUE(Config_addSection(out.config, SCHEMA[i].name,
                                          Config_sectionRecordCount(SCHEMA, out.config, i)));
        }
        EXPECT_TRUE(Config_setValue(out.config, "Common", "DefaultMaterial", "  Si Ge ", 0, 1));
        EXPECT_TRUE(Config_setValue(out.config, "Common", "TerminalArgs", "-e;-T", 0, 1));
        EXPECT_TRUE(Config_setValue(out.config, "GUI", "WindowMainWidth", "1024", 0, 0));
        EXPECT_TRUE(
            Config_setValue(out.config, "GUI", "WindowMainMaximized", "Yes and more", 3, 0));
        // A quoted value may itself hold '=' and double quotes and still come back verbatim.
        EXPECT_TRUE(Config_setValue(out.config, "GUI", "Extra", "x=\"quoted\"", 0, 1));
        // History was never added: Config_setValue adds it, which is why three sections are read
        // back.
        EXPECT_TRUE(Config_setValue(out.config, "History", "Expression25", "sin(pi/2)", 0, 1));
        EXPECT_TRUE(Config_setValue(out.config, "History", "Multi", "a\nb\r\nc", 0, 1));
        // With no alternative, 1 is the only success: the file went to path itself.
        ASSERT_EQ(Config_save(out.config, path.c_str(), nullptr), 1);
    }
    ConfigPtr in;
    ASSERT_TRUE(Config_load(SCHEMA, in.config, path.c_str()));
    EXPECT_EQ(Config_sectionCount(in.config), 3);
    EXPECT_EQ(valueOf(in.config, "Common", "DefaultMaterial"), "  Si Ge ");
    EXPECT_EQ(valueOf(in.config, "Common", "TerminalArgs"), "-e;-T");
    EXPECT_EQ(valueOf(in.config, "GUI", "WindowMainWidth"), "1024");
    EXPECT_EQ(valueOf(in.config, "GUI", "WindowMainMaximized"), "Yes");
    EXPECT_EQ(valueOf(in.config, "GUI", "Extra"), "x=\"quoted\"");
    EXPECT_EQ(valueOf(in.config, "History", "Expression25"), "sin(pi/2)");
    EXPECT_EQ(valueOf(in.config, "History", "Multi"), "a b  c");
    // ViewStatusbar is listed in the schema but was never set, so the schema alone puts no key
    // into the file.
    EXPECT_EQ(valueOf(in.config, "GUI", "ViewStatusbar"), "<missing>");
    EXPECT_EQ(valueOf(in.config, "Nowhere", "WindowMainWidth"), "<missing>");
    // The text is a readable sectioned file.
    const std::string text = readAll(path);
    // A quoted value is written between double quotes with its blanks, directly after its section
    // header.
    EXPECT_NE(text.find("[Common]\nDefaultMaterial=\"  Si Ge \"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[GUI]\nWindowMainWidth=1024\n"), std::string::npos) << text;
}

// The file starts with a UTF-8 byte order mark and mixes CRLF with LF. It also holds a key before
// any section, blanks inside the brackets and around '=', comment lines, a line without '=', an
// empty quoted value, a repeated key and a repeated section, and it ends without a newline.
TEST(Config, HandEditedFilesAreReadLeniently)
{
    TempFolder folder("kovra-config-");
    const std::string path = folder.write("hand.kovr", "\xEF\xBB\xBF; written by hand\r\n"
                                                       "orphan=1\r\n"
                                                       "[ Common ]\r\n"
                                                       "  DefaultMaterial =  GaAs  \r\n"
                                                       "# comment=ignored\r\n"
                                                       "no equals sign\r\n"
                                                       "TerminalArgs=\"\"\r\n"
                                                       "[GUI]\n"
                                                       "WindowMainWidth=800\n"
                                                       "WindowMainWidth=900\n"
                                                       "[Common]\n"
                                                       "DefaultInput=/tmp/a b.kovra");
    ConfigPtr in;
    ASSERT_TRUE(Config_load(SCHEMA, in.config, path.c_str()));
    // The sections are "Common" (the blanks inside "[ Common ]" dropped) and "GUI"; the later
    // [Common] adds DefaultInput to the first one.
    EXPECT_EQ(Config_sectionCount(in.config), 2);  // a repeated section joins the first
    // "  GaAs  " is unquoted, so it is trimmed on both sides.
    EXPECT_EQ(valueOf(in.config, "Common", "DefaultMaterial"), "GaAs");
    // The empty quoted value counts as present: "" rather than "<missing>".
    EXPECT_EQ(valueOf(in.config, "Common", "TerminalArgs"), "");
    // The final line has no line break and is still read; trimming only touches the ends, so the
    // blank inside the path stays.
    EXPECT_EQ(valueOf(in.config, "Common", "DefaultInput"), "/tmp/a b.kovra");
    // A '#' line is a comment even though it contains '='.
    EXPECT_EQ(valueOf(in.config, "Common", "# comment"), "<missing>");
    // Of two values for one key the later one wins.
    EXPECT_EQ(valueOf(in.config, "GUI", "WindowMainWidth"), "900");
    // A key before any section header is not kept under an empty section name.
    EXPECT_EQ(valueOf(in.config, "", "orphan"), "<missing>");
}

TEST(Config, MissingFileAndEmptyFile)
{
    TempFolder folder("kovra-config-");
    ConfigPtr in;
    // Each failing load returns 0: a missing file, an empty name, a NULL name, and a NULL
    // configuration even for a readable file.
    EXPECT_FALSE(Config_load(SCHEMA, in.config, folder.file("missing.kovr").c_str()));
    EXPECT_FALSE(Config_load(SCHEMA, in.config, ""));
    EXPECT_FALSE(Config_load(SCHEMA, in.config, nullptr));
    EXPECT_FALSE(Config_load(SCHEMA, nullptr, folder.write("x", "[A]\n").c_str()));
    // An empty file counts as read (nonzero), so only Config_sectionCount shows that it held
    // nothing.
    ASSERT_TRUE(Config_load(SCHEMA, in.config, folder.write("empty.kovr", "").c_str()));
    EXPECT_EQ(Config_sectionCount(in.config), 0);
}

TEST(Config, ValuesAreCutToTheBufferOnACharacterBoundary)
{
    ConfigPtr c;
    // "ab" then two 2-byte characters: a 5-byte buffer holds "ab" + one of them.
    ASSERT_TRUE(Config_setValue(c.config, "S", "k", "ab\xC3\xA9\xC3\xA9", 0, 1));
    // A size of 5 leaves 4 bytes for content: "ab" plus the two bytes of the first character fit
    // exactly.
    EXPECT_EQ(valueOf(c.config, "S", "k", 5), "ab\xC3\xA9");
    // With a size of 4 there are 3 content bytes; only half of the first character would fit, so
    // the whole character is dropped and "ab" remains.
    EXPECT_EQ(valueOf(c.config, "S", "k", 4), "ab");
    // Size 0 means the programs' smallest buffer, 256 bytes.
    ASSERT_TRUE(Config_setValue(c.config, "S", "long", std::string(600, 'x').c_str(), 0, 1));
    // 600 bytes cut to the 256-byte default leaves 255 bytes plus the terminator.
    EXPECT_EQ(valueOf(c.config, "S", "long", 0).size(), 255u);
}

TEST(Config, NamesThatCannotSurviveTheFileAreRefused)
{
    ConfigPtr c;
    // An empty section name, one holding ']' and one spanning two lines cannot be written as a
    // bracketed header on one line.
    EXPECT_FALSE(Config_addSection(c.config, "", 1));
    EXPECT_FALSE(Config_addSection(c.config, "a]b", 1));
    EXPECT_FALSE(Config_addSection(c.config, "two\nlines", 1));
    EXPECT_FALSE(Config_addSection(nullptr, "GUI", 1));
    // A key holding '=', starting with ';' or starting with a blank would not read back as the
    // same key.
    EXPECT_FALSE(Config_setValue(c.config, "S", "a=b", "1", 0, 0));
    EXPECT_FALSE(Config_setValue(c.config, "S", ";comment", "1", 0, 0));
    EXPECT_FALSE(Config_setValue(c.config, "S", " padded", "1", 0, 0));
    // The refused Config_setValue calls did not add their section "S" either.
    EXPECT_EQ(Config_sectionCount(c.config), 0);
    EXPECT_TRUE(Config_addSection(c.config, "GUI", 3));
    // Adding an existing section again still returns nonzero, and the count stays at 1.
    EXPECT_TRUE(Config_addSection(c.config, "GUI", 3));
    EXPECT_EQ(Config_sectionCount(c.config), 1);
}

TEST(Config, SectionRecordCountFollowsTheSchemaAndGrowsWithHeldKeys)
{
    ConfigPtr c;
    // Common lists 2 keys and GUI 3. Index 2 is the terminating record and 7 lies beyond the
    // schema, so both give 0, as does a NULL schema.
    EXPECT_EQ(Config_sectionRecordCount(SCHEMA, c.config, 0), 2);
    EXPECT_EQ(Config_sectionRecordCount(SCHEMA, c.config, 1), 3);
    EXPECT_EQ(Config_sectionRecordCount(SCHEMA, c.config, 2), 0);
    EXPECT_EQ(Config_sectionRecordCount(SCHEMA, c.config, 7), 0);
    EXPECT_EQ(Config_sectionRecordCount(nullptr, c.config, 0), 0);
    for (const char* key : {"a", "b", "c", "d"}) {
        Config_setValue(c.config, "Common", key, "1", 0, 0);
    }
    // Four keys are now held under Common, more than the schema's 2, so the held count is
    // returned.
    EXPECT_EQ(Config_sectionRecordCount(SCHEMA, c.config, 0), 4);
}

TEST(Config, SavingReplacesTheFileWholeAndLeavesNoScratchFiles)
{
    TempFolder folder("kovra-config-");
    const std::string path = folder.write("kovracalc.kovr", "[Old]\nkey=1\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ConfigPtr c;
    // The configuration holds only [New], so the saved file must drop [Old] entirely.
    Config_setValue(c.config, "New", "key", "2", 0, 0);
    ASSERT_EQ(Config_save(c.config, path.c_str(), nullptr), 1);
    EXPECT_EQ(readAll(path), "[New]\nkey=2\n");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Replacing the file must not reset the mode set above to the default of a newly created file.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        ++files;
    }
    // Only the settings file remains: the temporary file written beside it was renamed over it,
    // not left behind.
    EXPECT_EQ(files, 1);
}

TEST(Config, AnUnwritableTargetFallsBackToTheAlternativeAndKeepsTheOldFile)
{
    TempFolder folder("kovra-config-");
    std::filesystem::create_directory(folder.file("system"));
    // The system folder is made read-only below, so saving into it fails while the old file stays
    // readable.
    const std::string path = folder.write("system/kovradevice.kovr", "[Old]\nkey=1\n");
    // Root writes into read-only folders: the saves run as an ordinary user.
    shareWithUnprivileged(folder.path());
    ASSERT_EQ(chmod(folder.file("system").c_str(), 0555), 0);
    const std::string local = folder.file("user/KovraDevice/kovradevice.kovr");
    const std::optional<std::string> results = runUnprivileged([&] {
        ConfigPtr c;
        Config_setValue(c.config, "New", "key", "2", 0, 0);
        // The same configuration is saved twice, first with the alternative and then without one.
        const int withAlternative = Config_save(c.config, path.c_str(), local.c_str());
        const int alone = Config_save(c.config, path.c_str(), nullptr);
        return std::to_string(withAlternative) + " " + std::to_string(alone);
    });
    // Write permission is given back before any assertion can leave the test early.
    chmod(folder.file("system").c_str(), 0755);
    ASSERT_TRUE(results.has_value());
    // "2 0": the first save fell back to the alternative, creating user/KovraDevice on the way,
    // and the second had no fallback and wrote nothing.
    EXPECT_EQ(*results, "2 0");
    EXPECT_EQ(readAll(path), "[Old]\nkey=1\n");
    EXPECT_EQ(readAll(local), "[New]\nkey=2\n");
}

TEST(Config, AMissingFolderFallsBackToTheAlternativeAndAFailedRenameLeavesNoScratch)
{
    TempFolder folder("kovra-config-");
    ConfigPtr c;
    Config_setValue(c.config, "New", "key", "2", 0, 0);
    const std::string local = folder.file("user/KovraCalc/kovracalc.kovr");
    // The target's folder does not exist, so the save falls back and returns 2.
    EXPECT_EQ(Config_save(c.config, folder.file("missing/kovracalc.kovr").c_str(), local.c_str()),
              2);
    EXPECT_EQ(readAll(local), "[New]\nkey=2\n");
    // A folder where the file should be: the rename fails, nothing is left over.
    std::filesystem::create_directory(folder.file("taken"));
    // The save fails as a whole and returns 0; the folder in the file's place is left as it was.
    EXPECT_EQ(Config_save(c.config, folder.file("taken").c_str(), nullptr), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("taken")));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        ++files;
    }
    // Besides user/ and taken/ there is no leftover temporary file from the failed rename.
    EXPECT_EQ(files, 2);  // user/ and taken/
}

TEST(Config, SavingWithoutANameUsesTheAlternative)
{
    TempFolder folder("kovra-config-");
    ConfigPtr c;
    Config_setValue(c.config, "A", "b", "c", 0, 0);
    // An empty name goes straight to the alternative. With neither name, or with no configuration,
    // nothing is written.
    EXPECT_EQ(Config_save(c.config, "", folder.file("alt.kovr").c_str()), 2);
    EXPECT_EQ(Config_save(c.config, nullptr, nullptr), 0);
    EXPECT_EQ(Config_save(nullptr, folder.file("x").c_str(), nullptr), 0);
}

}  // namespace

namespace {

// A settings file of many sections (two keys each), or one section of many
// keys, as a hostile or runaway program might leave it.
std::string manySections(int sections)
{
    // Each section has three lines: "[SectionN]", "A=1" and a quoted "B".
    std::string text;
    for (int i = 0; i < sections; ++i) {
        text += "[Section" + std::to_string(i) + "]\nA=1\nB=\"two\"\n";
    }
    return text;
}

std::string manyKeys(int keys)
{
    // All keys sit in one section, with values equal to their index.
    std::string text = "[Common]\n";
    for (int i = 0; i < keys; ++i) {
        text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    }
    return text;
}

// Name lookups of reading the text and of asking for every value once.
size_t lookupsToReadAll(const std::string& text, int sections, int keys)
{
    // The count is kept from creation, so it covers both loading the file and the lookups that
    // follow.
    TempFolder folder("kovra-config-");
    const std::string path = folder.write("big.kovr", text);
    ConfigPtr in;
    // A NULL schema is allowed: every section and key of the file is kept anyway.
    EXPECT_TRUE(Config_load(nullptr, in.config, path.c_str()));
    // 64 bytes hold any value here: "1", "two" or a number below 16000.
    char value[64];
    for (int s = 0; s < sections; ++s) {
        // One section means the manyKeys layout (Common, Key0...). Otherwise each section has its
        // A and B keys, one per k.
        const std::string section = sections == 1 ? "Common" : "Section" + std::to_string(s);
        for (int k = 0; k < keys; ++k) {
            const std::string key =
                sections == 1 ? "Key" + std::to_string(k) : (k == 0 ? "A" : "B");
            EXPECT_TRUE(
                Config_getValue(in.config, section.c_str(), key.c_str(), value, sizeof value));
        }
    }
    return Config_nameLookups(in.config);
}

}  // namespace

// Reading and looking up stay linear however many sections or keys a file
// holds: the work is counted in name lookups (a few per line), not timed.
TEST(Config, ManySectionsOrKeysAreReadInLinearWork)
{
    // The allowance is a constant per section (8) or per key (4). A lookup count that grew with
    // the number of sections already held would pass at 1000 and break the 16000 bound.
    const size_t small = lookupsToReadAll(manySections(1000), 1000, 2);
    const size_t large = lookupsToReadAll(manySections(16000), 16000, 2);
    EXPECT_LE(small, 1000u * 8);
    EXPECT_LE(large, 16000u * 8);
    const size_t fewKeys = lookupsToReadAll(manyKeys(1000), 1, 1000);
    const size_t manyKeysCount = lookupsToReadAll(manyKeys(16000), 1, 16000);
    EXPECT_LE(fewKeys, 1000u * 4);
    EXPECT_LE(manyKeysCount, 16000u * 4);
}

TEST(Config, AManySectionFileKeepsItsOrderAndItsLastValues)
{
    TempFolder folder("kovra-config-");
    // The appended [Section7] repeats A with a new value and adds C; it must not become section
    // 3001.
    std::string text = manySections(3000) + "[Section7]\nA=changed\nC=new\n";
    const std::string path = folder.write("big.kovr", text);
    ConfigPtr in;
    ASSERT_TRUE(Config_load(nullptr, in.config, path.c_str()));
    EXPECT_EQ(Config_sectionCount(in.config), 3000);
    EXPECT_EQ(valueOf(in.config, "Section7", "A"), "changed");
    EXPECT_EQ(valueOf(in.config, "Section7", "C"), "new");
    EXPECT_EQ(valueOf(in.config, "Section2999", "B"), "two");
    // Written back in the order read, the repeated section's keys joined.
    const std::string copy = folder.file("copy.kovr");
    ASSERT_EQ(Config_save(in.config, copy.c_str(), nullptr), 1);
    const std::string written = readAll(copy);
    // rfind with position 0 only matches at the start, so Section0 must come first.
    EXPECT_EQ(written.rfind("[Section0]\nA=1\nB=\"two\"\n", 0), 0u);
    // Section7 keeps its original place, with C added after B. An empty line separates it from
    // Section8.
    EXPECT_NE(written.find("[Section7]\nA=changed\nB=\"two\"\nC=new\n\n[Section8]"),
              std::string::npos);
    // Removing everything empties the indexes too.
    Config_removeAll(in.config);
    EXPECT_EQ(valueOf(in.config, "Section7", "A"), "<missing>");
    EXPECT_TRUE(Config_setValue(in.config, "Section7", "A", "again", 0, 0));
    EXPECT_EQ(Config_sectionCount(in.config), 1);
    EXPECT_EQ(valueOf(in.config, "Section7", "A"), "again");
}

namespace {

// Runs the check in a child process whose address space is capped at
// 256 MiB more than the test's own: a reader that holds a file whole fails
// there (or aborts), and one that waits on a FIFO is killed at a deadline
// of 20 seconds. True when the check returned true in the child.
bool inBoundedChild(const std::function<bool()>& check)
{
    // Only the child lowers its address-space limit, so an allocation failure there cannot end the
    // test run.
    const pid_t pid = fork();
    if (pid == 0) {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        long pages = 0;
        // The first field of /proc/self/statm is the process's total size in pages; if it cannot
        // be read, the limit is just 256 MiB.
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) {
                pages = 0;
            }
            std::fclose(statm);
        }
        // Example: 50000 pages of 4096 bytes (about 195 MiB) plus 256 MiB gives a cap near 451
        // MiB, far below the 2 GiB test file.
        limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                         (rlim_t(256) << 20);
        setrlimit(RLIMIT_AS, &limit);
        bool passed = false;
        try {
            passed = check();
        } catch (...) {  // out of memory: the file was held whole
        }
        // _exit ends the child without running the exit handlers and static destructors it shares
        // with the parent's test framework.
        _exit(passed ? 0 : 1);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    // The parent checks the child every 10 ms without blocking, so a child stuck on a FIFO open is
    // killed at the deadline.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The killed child is collected so it is not left as a zombie.
            waitpid(pid, &status, 0);
            return false;
        }
        usleep(10000);
    }
    // Only a normal exit with status 0 counts; a crash, an abort or a kill at the deadline count
    // as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// A settings file is read within a bound, never held whole: a file larger
// than CONFIG_FILE_LIMIT (a 2 GiB one of NUL bytes, a flood of newlines
// just over the limit) is not read, and a FIFO, a device or a folder in the
// settings file's place is refused without waiting for a writer. A file at
// the limit is read.
TEST(Config, FilesBeyondTheLimitAndNoRegularFilesAreNotRead)
{
    TempFolder folder("kovra-config-");
    const std::string huge = folder.file("huge.kovr");
    {
        const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Extending the file with ftruncate makes it 2 GiB long without writing any of its bytes.
        ASSERT_EQ(ftruncate(fd, off_t(2) << 30), 0);  // sparse: no disk used
        ::close(fd);
    }
    // The header is 26 bytes, so the file is CONFIG_FILE_LIMIT + 26 bytes long and just over the
    // limit.
    const std::string flood = folder.write(
        "flood.kovr", "[GUI]\nWindowMainWidth=900\n" + std::string(CONFIG_FILE_LIMIT, '\n'));
    const std::string fifo = folder.file("fifo.kovr");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // No writer ever opens the FIFO, so a load that opened it for reading in blocking mode would
    // hang until the deadline.
    for (const std::string& path : {huge, flood, fifo, std::string("/dev/zero"), folder.path()}) {
        EXPECT_TRUE(inBoundedChild([&] {
            ConfigPtr in;
            return Config_load(SCHEMA, in.config, path.c_str()) == 0 &&
                   Config_sectionCount(in.config) == 0;
        })) << path;
    }
    std::string full = "[GUI]\nWindowMainWidth=900\n";
    // Padding to CONFIG_FILE_LIMIT minus the 26-byte header makes the file exactly as large as the
    // limit.
    full += std::string(CONFIG_FILE_LIMIT - full.size(), '\n');
    const std::string atLimit = folder.write("full.kovr", full);
    ConfigPtr in;
    ASSERT_TRUE(Config_load(SCHEMA, in.config, atLimit.c_str()));
    EXPECT_EQ(valueOf(in.config, "GUI", "WindowMainWidth"), "900");
}
