// Column data files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tempFolder.h"
#include "focore.h"
#include "kovbase.h"
#include "nuSigma.h"

namespace {

// Each column is prefilled with -999 so a test can see which rows the import left untouched;
// pointers holds the raw column addresses in the form fo_importAscii takes.
struct Columns {
    std::vector<std::vector<double>> data;
    std::vector<double*> pointers;
    Columns(int count, int rows) : data(count, std::vector<double>(rows, -999.0))
    {
        for (auto& column : data) {
            // The addresses are taken only after data is fully built and data is never resized
            // afterwards, so they stay valid for the object's life.
            pointers.push_back(column.data());
        }
    }
};

// Passes the column count from pointers.size(), 0 as reserved and the default byte limit, so each
// test states only the rows, separator and sigma.
int import(const std::string& path, Columns& columns, int rowLimit, wchar_t separator,
           nuSigma* sigma)
{
    return fo_importAscii(kov_toWide(path).c_str(), columns.pointers.data(),
                          static_cast<int>(columns.pointers.size()), rowLimit, separator, 0, sigma);
}

TEST(FoImportAscii, FillsColumnsInFileOrder)
{
    TempFolder folder;
    // Three data rows survive: the header comment, the blank line and the indented comment are
    // skipped, "# 99" ends row 1, and the last row needs no newline.
    const std::string path = folder.write("guess.txt",
                                          "# z\tV\tEFn\n"
                                          "\n"
                                          "0\t0.5\t-1e-3\t# 99\r\n"  // a note after
                                          "  0.25 \t 0.4  -2e-3\n"   // blanks mixed with tabs
                                          "   # indented comment\n"
                                          "0.5\t0.3\t-3e-3");
    Columns columns(3, 10);
    nuSigma sigma;
    ASSERT_EQ(import(path, columns, 10, L'\t', &sigma), 3);
    // Rows 3 to 9 still hold -999, showing that only the three parsed rows were written.
    EXPECT_EQ(columns.data[0],
              (std::vector<double>{0, 0.25, 0.5, -999, -999, -999, -999, -999, -999, -999}));
    EXPECT_EQ(columns.data[1][0], 0.5);
    EXPECT_EQ(columns.data[1][1], 0.4);
    EXPECT_EQ(columns.data[1][2], 0.3);
    EXPECT_EQ(columns.data[2][0], -1e-3);
    EXPECT_EQ(columns.data[2][2], -3e-3);
    EXPECT_TRUE(sigma.isOK());
}

TEST(FoImportAscii, HonoursTheRowLimit)
{
    TempFolder folder;
    const std::string path = folder.write("bias.txt", "0\n0.1\n0.2\n0.3\n0.4\n");
    {
        Columns columns(1, 5);
        EXPECT_EQ(import(path, columns, 5, L'\t', nullptr), 5);
    }
    Columns columns(1, 3);
    nuSigma sigma;
    testing::internal::CaptureStdout();
    // Five rows against a limit of 3 give 3 + 1 = 4; the first three values are still stored, and
    // the refusal is printed to stdout, which the test captures.
    EXPECT_EQ(import(path, columns, 3, L'\t', &sigma), 4);  // limit + 1: a failure
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(columns.data[0], (std::vector<double>{0, 0.1, 0.2}));
    EXPECT_FALSE(sigma.isOK());
    EXPECT_NE(console.find("too many rows"), std::string::npos);
}

TEST(FoImportAscii, BadFilesAreReportedAsFailures)
{
    TempFolder folder;
    const struct {
        const char* what;
        const char* text;
        int result;
        const char* message;
    } cases[] = {
        {"short row", "1\t2\n3\n", -1, "invalid data at line 2"},
        {"not a number", "1\t2\n3\tabc\n", -1, "invalid data at line 2"},
        {"trailing text", "1\t2V\n", -1, "invalid data at line 1"},
        {"decimal comma", "1,5\t2\n", -1, "invalid data at line 1"},
        {"no rows", "# nothing\n\n", 0, "no data"},
    };
    // Each case rewrites the same file and gets fresh columns and a fresh sigma, so one case's
    // rows or report cannot leak into the next.
    for (const auto& c : cases) {
        const std::string path = folder.write("bad.txt", c.text);
        Columns columns(2, 10);
        nuSigma sigma;
        testing::internal::CaptureStdout();
        EXPECT_EQ(import(path, columns, 10, L'\t', &sigma), c.result) << c.what;
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(sigma.isOK()) << c.what;
        EXPECT_NE(console.find(c.message), std::string::npos) << c.what << ": " << console;
    }
    Columns columns(2, 10);
    // A missing file, a null column pointer, a null file name and a zero row limit each give -1;
    // sigma is null, so nothing is printed.
    EXPECT_EQ(import(folder.file("missing.txt"), columns, 10, L'\t', nullptr), -1);
    double* none[2] = {columns.pointers[0], nullptr};
    EXPECT_EQ(fo_importAscii(L"x", none, 2, 10, L'\t', 0, nullptr), -1);
    EXPECT_EQ(fo_importAscii(nullptr, columns.pointers.data(), 2, 10, L'\t', 0, nullptr), -1);
    EXPECT_EQ(fo_importAscii(L"x", columns.pointers.data(), 2, 0, L'\t', 0, nullptr), -1);
}

TEST(FoImportAscii, OtherSeparatorsSplitExactly)
{
    TempFolder folder;
    Columns columns(2, 4);
    EXPECT_EQ(import(folder.write("a.csv", "1, 2\n3 ,4.5\n"), columns, 4, L',', nullptr), 2);
    EXPECT_EQ(columns.data[1][1], 4.5);
    Columns three(3, 4);
    // With ',' as separator, blanks around a field are accepted, but an empty field between two
    // commas is refused rather than skipped.
    EXPECT_EQ(import(folder.write("b.csv", "1,,2\n"), three, 4, L',', nullptr), -1);  // empty field
}

TEST(FoImportAscii, NumbersIgnoreTheLocale)
{
    // When no decimal-comma locale is available the test is skipped; otherwise "0.35" must still
    // parse with its point.
    DecimalCommaLocale locale;
    if (!locale.active()) {
        GTEST_SKIP() << "no locale with a decimal comma available";
    }
    TempFolder folder;
    Columns columns(2, 4);
    ASSERT_EQ(import(folder.write("l.txt", "0.35\t1.5e17\n"), columns, 4, L'\t', nullptr), 1);
    EXPECT_EQ(columns.data[0][0], 0.35);
    EXPECT_EQ(columns.data[1][0], 1.5e17);
}

}  // namespace
