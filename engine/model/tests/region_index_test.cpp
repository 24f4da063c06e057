// The optical index of a region: index sources, the index table parser,
// index files of any size, and the interpolation with its cached bracket.
#include <unistd.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ekRegion.h"
#include "layerTestSupport.h"

namespace {

// n and k linear in the wavelength: the interpolation must reproduce them
// exactly between any two table points.
double nLinear(double wl) { return 2.0 + 0.5 * wl; }
// At 0.5 um these give n = 2.25 and k = 0.11, the values the verbose info line is expected to
// print.
double kLinear(double wl) { return 0.1 + 0.02 * wl; }

// Writes the linear closed form at the given table wavelengths.
std::string linearTable(const std::vector<double>& grid, const std::string& header = "")
{
    // The header goes first, so a caller can put comment lines ahead of the data rows.
    std::string text = header;
    char line[128];
    for (double wl : grid) {
        // %.17g writes n and k with enough digits to round-trip a double, so the table holds the
        // closed form itself; the grid's wavelengths need no more than %.6f.
        snprintf(line, sizeof line, "%.6f\t%.17g\t%.17g\n", wl, nLinear(wl), kLinear(wl));
        text += line;
    }
    return text;
}

// A non-uniform grid of table wavelengths (um).
const std::vector<double> GRID = {0.3, 0.35, 0.5, 0.52, 0.8, 1.1, 1.15, 1.6};

// Each test gets a fresh sigma, which collects messages and the error state, and a region that
// reports into it.
class RegionIndex : public ::testing::Test {
protected:
    nuSigma sigma;
    ekRegion region{&sigma};

    // Naming and reading are separate steps: updateIndexFile checks and stores the name with
    // reporting on, and loadIndexFile then reads and parses the file; a refused name stops before
    // any read.
    bool loadFile(const TempFile& file)
    {
        const std::wstring path = file.path();
        if (!region.updateIndexFile(path.c_str(), true)) {
            return false;
        }
        return region.loadIndexFile();
    }

    // The outputs start at -1 so that an output getIndex leaves unwritten fails the check; the
    // other arguments stay fixed throughout these tests.
    void expectIndex(double wl, double n, double k)
    {
        double gotN = -1.0, gotK = -1.0;
        ASSERT_TRUE(region.getIndex(0.0, 1.0, 1.1, wl, &gotN, &gotK, false));
        EXPECT_NEAR(gotN, n, 1e-12) << "wavelength " << wl;
        EXPECT_NEAR(gotK, k, 1e-12) << "wavelength " << wl;
    }
};

TEST_F(RegionIndex, NewRegionHasConstantIndex)
{
    EXPECT_STREQ(region.getName(), L"RegionX");
    EXPECT_STREQ(region.getMaterial(), L"Mx");
    // A new region uses the constant model with n = 1 and k = 0.
    EXPECT_EQ(region.getIndexModel(), ekRegion::INDEX_CONSTANT);
    expectIndex(0.5, 1.0, 0.0);
    ASSERT_TRUE(region.updateIndexnk(3.5, 0.02));
    expectIndex(0.5, 3.5, 0.02);
}

TEST_F(RegionIndex, ConstantIndexRange)
{
    // Bounds from the cases: n must lie above 0 and below 100, k at least 0 and below 100, and NaN
    // is refused.
    struct {
        double n, k;
        bool accepted;
    } cases[] = {{1e-3, 0.0, true},  {99.9, 99.9, true},  {0.0, 0.0, false}, {100.0, 0.0, false},
                 {3.0, -0.1, false}, {3.0, 100.0, false}, {NAN, 0.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + ", " + std::to_string(c.k));
        // A known pair is set first, so a refused pair can be seen to leave (2, 0.5) in place.
        region.updateIndexnk(2.0, 0.5);
        EXPECT_EQ(region.updateIndexnk(c.n, c.k), c.accepted);
        EXPECT_EQ(sigma.isOK(), c.accepted);
        EXPECT_EQ(region.getIndexn(), c.accepted ? c.n : 2.0);
        EXPECT_EQ(region.getIndexk(), c.accepted ? c.k : 0.5);
        if (!c.accepted) {
            EXPECT_EQ(lastLine(sigma), L"[ERROR]   invalid optical index (n, k)\n");
        }
        // Clears the error so the next case's isOK reflects that case alone.
        sigma.reset();
    }
}

TEST_F(RegionIndex, IndexSourceNames)
{
    // From the cases: a file needs a lowercase .nk after at least two characters (x.nk is
    // refused), a script a lowercase .lua after at least one (.lua is refused); uppercase or a
    // further extension is refused.
    struct {
        const wchar_t* name;
        bool script;
        bool accepted;
    } cases[] = {
        {L"data/si.nk", false, true}, {L"ab.nk", false, true},      {L"x.nk", false, false},
        {L"si.NK", false, false},     {L"si.nk.txt", false, false}, {L"model.lua", true, true},
        {L"a.lua", true, true},       {L".lua", true, false},       {L"model.LUA", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(kov_toUtf8(c.name)));
        const uint8_t model = c.script ? ekRegion::INDEX_LUA : ekRegion::INDEX_FILE;
        const bool result = c.script ? region.updateIndexScript(c.name, true)
                                     : region.updateIndexFile(c.name, true);
        EXPECT_EQ(result, c.accepted);
        // A refused name also drops the region back to the constant model.
        EXPECT_EQ(region.getIndexModel(), c.accepted ? model : ekRegion::INDEX_CONSTANT);
        const wchar_t* stored = c.script ? region.getIndexScript() : region.getIndexFile();
        if (c.accepted) {
            EXPECT_STREQ(stored, c.name);
            EXPECT_TRUE(sigma.isOK());
        } else {
            EXPECT_EQ(stored, nullptr);
            const std::wstring prefix =
                c.script ? L"[ERROR]   invalid index model: " : L"[ERROR]   invalid index file: ";
            EXPECT_EQ(lastLine(sigma), prefix + c.name + L"\n");
        }
        sigma.reset();
    }
}

TEST_F(RegionIndex, RefusedNameWithoutReportIsSilent)
{
    // With reporting off, a refused name writes nothing and leaves sigma without error.
    EXPECT_FALSE(region.updateIndexFile(L"si.NK", false));
    EXPECT_TRUE(sigma.isOK());
    EXPECT_EQ(region.getIndexModel(), ekRegion::INDEX_CONSTANT);
}

TEST_F(RegionIndex, EmptyNameMeansConstantIndexAndTooLongNameIsRefused)
{
    ASSERT_TRUE(region.updateIndexScript(L"m.lua", true));
    // An empty name is accepted and clears the script, returning to the constant model; a null
    // file name is accepted as well.
    EXPECT_TRUE(region.updateIndexScript(L"", true));
    EXPECT_EQ(region.getIndexModel(), ekRegion::INDEX_CONSTANT);
    EXPECT_EQ(region.getIndexScript(), nullptr);
    EXPECT_TRUE(region.updateIndexFile(nullptr, true));

    // 1021 + 3 = 1024 characters are refused while 1020 + 3 = 1023 pass, so the longest name is
    // 1023 characters.
    const std::wstring tooLong = std::wstring(1021, L'a') + L".nk";  // 1024 characters
    EXPECT_FALSE(region.updateIndexFile(tooLong.c_str(), true));
    EXPECT_EQ(lastLine(sigma), L"[ERROR]   invalid index filename\n");
    sigma.reset();
    const std::wstring longest = std::wstring(1020, L'a') + L".nk";  // 1023 characters
    EXPECT_TRUE(region.updateIndexFile(longest.c_str(), true));
    EXPECT_EQ(std::wstring(region.getIndexFile()), longest);
}

TEST_F(RegionIndex, SmallIndexFileIsRead)
{
    // Far below the 1024 bytes of a database blob, yet a complete table.
    TempFile file("small.nk", "# wl\tn\tk\n" + linearTable(GRID));
    ASSERT_TRUE(loadFile(file)) << kov_toUtf8(lastLine(sigma));
    EXPECT_EQ(region.getIndexModel(), ekRegion::INDEX_FILE);
    double first = 0, last = 0;
    int count = 0;
    // The header comment is not a row: count is the 8 grid points, and first and last are the
    // grid's ends.
    ASSERT_TRUE(region.getDataIndex(&first, &last, &count));
    EXPECT_EQ(count, static_cast<int>(GRID.size()));
    EXPECT_DOUBLE_EQ(first, 0.3);
    EXPECT_DOUBLE_EQ(last, 1.6);
    EXPECT_FALSE(region.isDatabaseIndex());
}

TEST_F(RegionIndex, IndexFileWithWindowsLineEndsAndShortLinesIsRead)
{
    // The text line ahead of the data does not refuse the file, and the \r before each \n does not
    // spoil the k field.
    TempFile file("crlf.nk",
                  "wavelength n k\r\n1\t3\t0\r\n2\t2\t0\r\n3\t1\t0\r\n4\t2\t0\r\n5\t3\t0\r\n");
    ASSERT_TRUE(loadFile(file)) << kov_toUtf8(lastLine(sigma));
    // 1.5 lies halfway from (1, 3) to (2, 2), so n = 2.5; 4.25 lies a quarter of the way from (4,
    // 2) to (5, 3), so n = 2.25.
    expectIndex(1.5, 2.5, 0.0);
    expectIndex(4.25, 2.25, 0.0);
}

// A table that cannot be used is refused in one line naming the file, the
// row (and its line) and what is wrong with it, as the spectrum reader
// does, then the rule of a row.
TEST_F(RegionIndex, UnusableIndexFileIsRefusedNamingTheRowAndTheFault)
{
    // Appended to every message but the NUL byte's, which names only the line.
    const std::string rule =
        " (a data row holds the wavelength in um, n and k, separated by tabs; the wavelengths "
        "increase from row to row within 0.1 to 10 um, n lies within 0.1 to 100 and k within 0 "
        "to 100)";
    struct {
        const char* label;
        std::string content;
        std::string what;  // after "invalid index file <path>, "
    } cases[] = {
        {"four points", "0.3\t3\t0\n0.4\t3\t0\n0.5\t3\t0\n0.6\t3\t0\n",
         "4 data rows, at least 5 are needed" + rule},
        {"only comments", "# nothing\n# here\n", "0 data rows, at least 5 are needed" + rule},
        {"repeated wavelength", "# wl n k\n" + linearTable({0.3, 0.3, 0.4, 0.5, 0.6}),
         "row 2 of its data (line 3): the wavelength 0.3 um does not exceed 0.3 um of the row "
         "before" +
             rule},
        {"decreasing wavelength", linearTable({0.3, 0.4, 0.35, 0.5, 0.6}),
         "row 3 of its data (line 3): the wavelength 0.35 um does not exceed 0.4 um of the row "
         "before" +
             rule},
        {"wavelength out of range", linearTable({0.05, 0.3, 0.4, 0.5, 0.6}),
         "row 1 of its data (line 1): the wavelength 0.05 um lies outside 0.1 to 10 um" + rule},
        {"n out of range", "0.3\t3\t0\n0.4\t0.05\t0\n0.5\t3\t0\n0.6\t3\t0\n0.7\t3\t0\n",
         "row 2 of its data (line 2): n = 0.05 lies outside 0.1 to 100" + rule},
        {"k out of range", "0.3\t3\t0\n0.4\t3\t101\n0.5\t3\t0\n0.6\t3\t0\n0.7\t3\t0\n",
         "row 2 of its data (line 2): k = 101 lies outside 0 to 100" + rule},
        {"two fields", "0.3\t3\n0.4\t3\t0\n0.5\t3\t0\n0.6\t3\t0\n0.7\t3\t0\n",
         "row 1 of its data (line 1): it holds 2 fields where 3 are expected" + rule},
        {"four fields", "0.3\t3\t0\t1\n0.4\t3\t0\n0.5\t3\t0\n0.6\t3\t0\n0.7\t3\t0\n",
         "row 1 of its data (line 1): it holds 4 fields where 3 are expected" + rule},
        {"not a number", "0.3\t3\t0\n\n0.4\t3x\t0\n0.5\t3\t0\n0.6\t3\t0\n0.7\t3\t0\n",
         "row 2 of its data (line 3): \"3x\" is no number" + rule},
        {"space separated", "0.3 3 0\n0.4 3 0\n0.5 3 0\n0.6 3 0\n0.7 3 0\n",
         "row 1 of its data (line 1): it holds 1 field where 3 are expected" + rule},
        {"line too long", "0.3\t3\t0" + std::string(300, ' ') + "\n",
         "row 1 of its data (line 1): it has more than 255 characters" + rule},
        {"NUL byte", std::string("0.3\t3\t0\n0.4\t3\0\t0\n", 16),
         "line 2 holds a NUL byte, which no text holds"},
        {"lone CR line ends with a bad row", "0.3\t3\t0\r0.2\t3\t0\r",
         "row 2 of its data (line 2): the wavelength 0.2 um does not exceed 0.3 um of the row "
         "before" +
             rule},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFile file("bad.nk", c.content);
        const std::wstring path = file.path();
        // The name is accepted; the fault shows only when the file is read.
        ASSERT_TRUE(region.updateIndexFile(path.c_str(), true));
        // The error line is printed to stdout as it is reported; comparing the whole capture
        // checks that this one line and nothing else appears.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(region.loadIndexFile());
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(sigma.isOK());
        // One line says it all.
        EXPECT_EQ(console,
                  "[ERROR]   invalid index file " + kov_toUtf8(path) + ", " + c.what + "\n");
        // A refused table leaves the constant model and no table behind.
        EXPECT_EQ(region.getIndexModel(), ekRegion::INDEX_CONSTANT);
        EXPECT_FALSE(region.getDataIndex(nullptr, nullptr, nullptr));
        sigma.reset();
    }
}

// A table of more rows than it holds is refused at the first one too many,
// not cut there without a word.
TEST_F(RegionIndex, MoreRowsThanATableHoldsAreRefused)
{
    // INDEX_POINTS_MAX + 1 valid rows rising by 0.001 um from 0.2 um, so only the row count can
    // refuse them; per the message, 2048 is the limit and row 2049 the first too many.
    std::vector<double> grid;
    for (int i = 0; i <= ekRegion::INDEX_POINTS_MAX; ++i) {
        grid.push_back(0.2 + 0.001 * i);
    }
    std::string text;
    char line[64];
    for (const double wl : grid) {
        std::snprintf(line, sizeof line, "%.4f\t3\t0\n", wl);
        text += line;
    }
    // Each row such as "0.2000\t3\t0\n" has 11 bytes, 22539 in all, kept below INDEX_TEXT_SIZE so
    // the byte limit cannot be what refuses the file.
    ASSERT_LT(text.size(), static_cast<size_t>(ekRegion::INDEX_TEXT_SIZE));
    TempFile file("long.nk", text);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loadFile(file));
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("row 2049 of its data (line 2049): a table holds at most 2048 rows"),
              std::string::npos)
        << console;
    sigma.reset();
}

// Files that are no table are refused before a byte is parsed, with what
// they are.
TEST_F(RegionIndex, WhatIsNoTableFileIsRefusedWithWhatItIs)
{
    // 40000 bytes is above the 32767 allowed; the size is checked first, so the '#' bytes are
    // never parsed.
    TempFile big("big.nk", std::string(40000, '#'));
    const std::wstring bigPath = big.path();
    ASSERT_TRUE(region.updateIndexFile(bigPath.c_str(), true));
    EXPECT_FALSE(region.loadIndexFile());
    EXPECT_EQ(lastLine(sigma), L"[ERROR]   cannot read the index file " + bigPath +
                                   L": it has 40000 bytes, more than the 32767 bytes such a file "
                                   L"may have\n");
    sigma.reset();
    // A kernel file that reports 0 bytes and never ends, under a table's name.
    TempFolder folder;
    const std::string pagemap = folder.file("pagemap.nk");
    // The link gives the kernel file a .nk name, so it passes the name check and only the load
    // sees what it is; /proc makes this Linux-only.
    ASSERT_EQ(::symlink("/proc/self/pagemap", pagemap.c_str()), 0);
    ASSERT_TRUE(region.updateIndexFile(kov_toWide(pagemap).c_str(), true));
    EXPECT_FALSE(region.loadIndexFile());
    EXPECT_EQ(lastLine(sigma), L"[ERROR]   cannot read the index file " + kov_toWide(pagemap) +
                                   L": it is a file the kernel makes up (/proc, /sys), not a file "
                                   L"of data\n");
    sigma.reset();
}

TEST_F(RegionIndex, MissingIndexFileIsRefused)
{
    // The name is accepted without looking at the disk; existence is checked when loading.
    ASSERT_TRUE(region.updateIndexFile(L"/nonexistent/folder/missing.nk", true));
    EXPECT_FALSE(region.loadIndexFile());
    EXPECT_EQ(lastLine(sigma), L"[ERROR]   cannot read the index file "
                               L"/nonexistent/folder/missing.nk: it does not exist\n");
    EXPECT_EQ(region.getIndexModel(), ekRegion::INDEX_CONSTANT);
    sigma.reset();
    // Nothing named: nothing to read.
    EXPECT_FALSE(region.loadIndexFile());
    // The failed load left no file named, so loading again fails with an error rather than
    // succeeding on nothing.
    EXPECT_FALSE(sigma.isOK());
}

TEST_F(RegionIndex, InterpolationFollowsTheLinearClosedFormInAnyOrder)
{
    TempFile file("linear.nk", linearTable(GRID));
    ASSERT_TRUE(loadFile(file));
    std::vector<double> queries;
    // Queries rise, fall, jump at random and land on table points, so the cached bracket must be
    // found again when the wavelength moves either way or across many rows.
    for (double wl = 0.3; wl <= 1.6; wl += 0.0137) {
        queries.push_back(wl);  // rising, as the optics asks
    }
    for (double wl = 1.6; wl >= 0.3; wl -= 0.0213) {
        queries.push_back(wl);  // falling
    }
    // A fixed seed makes the random queries the same on every run.
    std::mt19937 random(42);
    std::uniform_real_distribution<double> any(0.3, 1.6);
    for (int i = 0; i < 200; ++i) {
        queries.push_back(any(random));  // jumping
    }
    for (double grid : GRID) {
        queries.push_back(grid);  // on the table points
    }
    for (double wl : queries) {
        expectIndex(wl, nLinear(wl), kLinear(wl));
    }
}

TEST_F(RegionIndex, InterpolationUsesTheBracketingPairOnly)
{
    // Piecewise data with a different slope in every interval: a stale or
    // wrong bracket gives a visibly wrong value.
    TempFile file("kinked.nk", "0.3\t1\t0\n0.4\t3\t1\n0.5\t2\t0\n0.6\t6\t2\n0.7\t5\t0\n");
    // Worked by hand: 0.65 lies halfway from (0.6, 6, 2) to (0.7, 5, 0), giving 5.5 and 1; 0.31 a
    // tenth from (0.3, 1, 0) to (0.4, 3, 1), giving 1.2 and 0.1; the order jumps back and forth
    // across intervals.
    ASSERT_TRUE(loadFile(file));
    struct {
        double wl, n, k;
    } cases[] = {{0.65, 5.5, 1.0}, {0.35, 2.0, 0.5}, {0.45, 2.5, 0.5},
                 {0.55, 4.0, 1.0}, {0.31, 1.2, 0.1}, {0.69, 5.1, 0.2}};
    for (const auto& c : cases) {
        expectIndex(c.wl, c.n, c.k);
    }
}

TEST_F(RegionIndex, OutsideTheTableTheEndRowsAnswer)
{
    TempFile file("linear.nk", linearTable(GRID));
    ASSERT_TRUE(loadFile(file));
    // Outside the table the end row answers with no extrapolation: at 0.1 um the slope would give
    // n = 2.05, but the first row's 2.15 is expected.
    expectIndex(0.1, nLinear(0.3), kLinear(0.3));
    expectIndex(0.3, nLinear(0.3), kLinear(0.3));
    expectIndex(1.6, nLinear(1.6), kLinear(1.6));
    expectIndex(9.0, nLinear(1.6), kLinear(1.6));
}

TEST_F(RegionIndex, GetIndexRefusesNullOutputsAndAPendingError)
{
    double n = 0, k = 0;
    // A null n or k output is refused.
    EXPECT_FALSE(region.getIndex(0, 1, 1, 0.5, nullptr, &k, false));
    EXPECT_FALSE(region.getIndex(0, 1, 1, 0.5, &n, nullptr, false));
    // An error already pending in sigma makes getIndex refuse even a valid query.
    sigma.update(L"[ERROR]   earlier failure\n", 1);
    EXPECT_FALSE(region.getIndex(0, 1, 1, 0.5, &n, &k, false));
}

std::string databaseBlob()
{
    // A table padded by comment lines to the size of a database blob.
    std::string text = linearTable(GRID, "# refractive index of a test material\n");
    // Padding goes on the front so the data rows stay intact at the end, until the text reaches
    // 1500 bytes, above the 1024-byte floor of a database blob.
    while (text.size() < 1500) {
        text = "# padding line of the stored index table\n" + text;
    }
    return text;
}

TEST_F(RegionIndex, DatabaseBlobKeepsItsSizeWindow)
{
    const std::string blob = databaseBlob();
    const std::string small = linearTable(GRID);
    ASSERT_LT(small.size(), 1024u);
    // setDataIndex refuses a text under 1024 bytes, even a valid table.
    EXPECT_FALSE(region.setDataIndex(small.c_str(), static_cast<int>(small.size())));
    EXPECT_FALSE(region.isDatabaseIndex());

    ASSERT_TRUE(region.setDataIndex(blob.c_str(), static_cast<int>(blob.size())));
    EXPECT_TRUE(region.isDatabaseIndex());
    EXPECT_EQ(region.getIndexModel(), ekRegion::INDEX_CONSTANT) << "setDataIndex leaves the model";
    // Only updateDataIndex switches the region to the stored table.
    ASSERT_TRUE(region.updateDataIndex(true));
    EXPECT_EQ(region.getIndexModel(), ekRegion::INDEX_DATABASE);
    expectIndex(0.9, nLinear(0.9), kLinear(0.9));
}

TEST_F(RegionIndex, BadDatabaseBlobIsReleased)
{
    std::string blob = databaseBlob();
    // 1.7 um still rises past 1.6 um, so the only fault in the row is n = 0.01.
    blob += "1.7\t0.01\t0\n";  // n below 0.1
    EXPECT_FALSE(region.setDataIndex(blob.c_str(), static_cast<int>(blob.size())));
    EXPECT_NE(lastLine(sigma).find(L"[ERROR]   invalid index data of the material database, row "),
              std::wstring::npos)
        << kov_toUtf8(lastLine(sigma));
    EXPECT_NE(lastLine(sigma).find(L": n = 0.01 lies outside 0.1 to 100"), std::wstring::npos);
    // The refused blob is not kept, so updateDataIndex has nothing to take.
    EXPECT_FALSE(region.isDatabaseIndex());
    EXPECT_FALSE(region.updateDataIndex(true));  // nothing left to take
    EXPECT_EQ(region.getIndexModel(), ekRegion::INDEX_CONSTANT);
}

TEST_F(RegionIndex, FirstTableLookupWritesOneInfoLineInVerboseMode)
{
    sigma.setOutputType(nuSigma::OUTPUT_VERBOSE);
    TempFile file("linear.nk", linearTable(GRID));
    ASSERT_TRUE(loadFile(file));
    // isIndexScriptFirstCall is false before any lookup and true after the first.
    EXPECT_FALSE(region.isIndexScriptFirstCall());
    double n = 0, k = 0;
    testing::internal::CaptureStdout();
    // The first lookup, at z = 0.25 um and 0.5 um, prints n = 2.25 and k = 0.11; the second, at
    // 0.6 um, must print nothing.
    region.getIndex(0.25, 1.0, 1.1, 0.5, &n, &k, true);
    region.getIndex(0.5, 1.0, 1.1, 0.6, &n, &k, true);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        console.find("[INFO]    index from file (z = 0.25 um): (wl   n   k) = (0.5   2.25   0.11)"),
        std::string::npos)
        << console;
    // Searching on after the first match finds no second info line.
    EXPECT_EQ(console.find("index from file", console.find("index from file") + 1),
              std::string::npos);
    EXPECT_TRUE(region.isIndexScriptFirstCall());
}

TEST_F(RegionIndex, SpectrumIsFilledPointByPoint)
{
    // Sizes from the cases: 0 and 20001 are refused, 3 is accepted.
    EXPECT_FALSE(region.assignSpectrum(0));
    EXPECT_FALSE(region.assignSpectrum(20001));
    EXPECT_FALSE(region.isIndexSpectrumAcquired());
    ASSERT_TRUE(region.assignSpectrum(3));
    // With 3 points, indices outside 0 to 2 are refused.
    EXPECT_FALSE(region.setIndexFromSpectrum(3, 0.9, 1.0));
    EXPECT_FALSE(region.setIndexFromSpectrum(-1, 0.9, 1.0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(region.isIndexSpectrumAcquired());
        // Point i holds wavelength 0.4 + 0.1 i and value 3 - i, so point 2 holds 0.6 and 1.0.
        EXPECT_TRUE(region.setIndexFromSpectrum(i, 0.4 + 0.1 * i, 3.0 - i));
    }
    // The spectrum counts as acquired only once every point is set, and no point can be set again
    // after that.
    EXPECT_TRUE(region.isIndexSpectrumAcquired());
    EXPECT_FALSE(region.setIndexFromSpectrum(0, 0.4, 3.0)) << "every point already acquired";
    double wl = 0, value = 0;
    ASSERT_TRUE(region.getIndexFromSpectrum(2, &wl, &value));
    EXPECT_DOUBLE_EQ(wl, 0.6);
    EXPECT_DOUBLE_EQ(value, 1.0);
    EXPECT_FALSE(region.getIndexFromSpectrum(2, nullptr, &value));
    // After release no point can be read.
    region.releaseSpectrum();
    EXPECT_FALSE(region.getIndexFromSpectrum(0, &wl, &value));
}

TEST_F(RegionIndex, MaterialAlloysAndThickness)
{
    struct {
        const wchar_t* material;
        const wchar_t* ac;
        const wchar_t* bc;
    } alloys[] = {{L"AlGaN", L"AlN", L"GaN"},    {L"ingan", L"InN", L"GaN"},
                  {L"AlGaAs", L"AlAs", L"GaAs"}, {L"INGAAS", L"InAs", L"GaAs"},
                  {L"InGaP", L"InP", L"GaP"},    {L"SiGe", L"Si", L"Ge"}};
    // Alloy names match regardless of case and split into two binary components in a fixed case;
    // plain GaAs gets no components and the default group.
    for (const auto& a : alloys) {
        ekRegion r(&sigma);
        r.updateMaterial(a.material);
        EXPECT_STREQ(r.getMaterialAC(), a.ac);
        EXPECT_STREQ(r.getMaterialBC(), a.bc);
        EXPECT_EQ(r.getGroup(), ekRegion::GROUP_ALLOY);
    }
    ekRegion plain(&sigma);
    plain.updateMaterial(L"GaAs");
    EXPECT_STREQ(plain.getMaterialAC(), L"");
    EXPECT_EQ(plain.getGroup(), ekRegion::GROUP_DEFAULT);

    plain.updateThickness(0.0);
    EXPECT_EQ(plain.getThickness(), 0.0);
    plain.updateThickness(9999.5);
    EXPECT_EQ(plain.getThickness(), 9999.5);
    // 10000 and -1 are both refused, so the thickness stays 9999.5.
    plain.updateThickness(10000.0);
    plain.updateThickness(-1.0);
    EXPECT_EQ(plain.getThickness(), 9999.5);
}

}  // namespace
