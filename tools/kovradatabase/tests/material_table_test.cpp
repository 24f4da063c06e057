// kovradatabase: the built material database read as a table, refused files
// reported, and the window showing every material read-only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>

#include "MaterialTable.h"
#include "MaterialWindow.h"
#include "tempFolder.h"

namespace {

// KOVRA_BIN_DIR comes without a trailing slash, so one is added.
std::string builtDatabase() { return MaterialTable_defaultPath(std::string(KOVRA_BIN_DIR) + "/"); }

int column(const MaterialTable& t, const std::string& header)
{
    auto it = std::find(t.headers.begin(), t.headers.end(), header);
    // Returns -1 when no header matches the text exactly, units included.
    return it == t.headers.end() ? -1 : static_cast<int>(it - t.headers.begin());
}

const std::vector<std::string>* row(const MaterialTable& t, const std::string& name)
{
    // "Name" carries no unit, so its header equals its column name. The first row with that name
    // is returned.
    int nameColumn = column(t, "Name");
    for (const auto& r : t.rows) {
        if (r[nameColumn] == name) {
            return &r;
        }
    }
    return nullptr;
}

}  // namespace

TEST(MaterialTable, ReadsEveryMaterialWithUnitsInTheHeaders)
{
    MaterialTable t = MaterialTable_load(builtDatabase());
    ASSERT_TRUE(t.error.empty()) << t.error;
    EXPECT_GE(t.rows.size(), 30u);
    ASSERT_GE(column(t, "Name"), 0);
    int gap = column(t, "Bandgap (eV)");
    ASSERT_GE(gap, 0);
    EXPECT_GE(column(t, "MobilityN (cm2/Vs)"), 0);
    const auto* si = row(t, "Si");
    ASSERT_NE(si, nullptr);
    // The exact text checks cellText's six-digit general format, not just the value.
    EXPECT_EQ((*si)[gap], "1.12");
}

// Every number column of the database is titled with its unit, unless its
// values have none; the units are those the database stores the values in.
TEST(MaterialTable, EveryNumberColumnIsTitledWithItsUnit)
{
    MaterialTable t = MaterialTable_load(builtDatabase());
    ASSERT_TRUE(t.error.empty()) << t.error;
    ASSERT_EQ(t.columns.size(), t.headers.size());
    int numbers = 0;
    for (size_t c = 0; c < t.columns.size(); ++c) {
        // Only columns declared REAL count as number columns; INTEGER and TEXT columns are
        // skipped.
        if (t.types[c] != "REAL") {
            continue;
        }
        ++numbers;
        // A column is titled when its header differs from its raw name. EXPECT_NE then demands
        // exactly one of "titled" and "relative", so a REAL column that is both, or neither,
        // fails.
        const bool titled = t.headers[c] != t.columns[c];
        EXPECT_NE(titled, MaterialTable_isRelative(t.columns[c])) << t.headers[c];
    }
    EXPECT_GE(numbers, 50);
    // Values the engine takes from the database as they stand.
    for (const char* title :
         {"UrbachGA (1/cm3/eV)", "UrbachGD (1/cm3/eV)", "E31 (C/cm2)", "E33 (C/cm2)", "Psp (C/cm2)",
          "C11 (GPa)", "C12 (GPa)", "C13 (GPa)", "C33 (GPa)"}) {
        EXPECT_GE(column(t, title), 0) << title;
    }
    // GaN's spontaneous polarisation, -0.029 C/m2, is -2.9e-6 C/cm2.
    const auto* gan = row(t, "GaN");
    ASSERT_NE(gan, nullptr);
    // to_chars writes the exponent with two digits, hence "e-06".
    EXPECT_EQ((*gan)[column(t, "Psp (C/cm2)")], "-2.9e-06");
}

TEST(MaterialTable, NumbersArePrintedWithAPointWhateverTheLocale)
{
    DecimalCommaLocale comma;
    // The check below only means something while the comma locale is in force, so the test stops
    // here if it is not.
    ASSERT_TRUE(comma.active());
    MaterialTable t = MaterialTable_load(builtDatabase());
    const auto* si = row(t, "Si");
    ASSERT_NE(si, nullptr);
    EXPECT_EQ((*si)[column(t, "Bandgap (eV)")], "1.12");
}

TEST(MaterialTable, MissingOrForeignFilesAreReportedNotCreated)
{
    TempFolder folder("kovradatabase-");
    std::string missing = folder.file("none.kovradb");
    MaterialTable t = MaterialTable_load(missing);
    EXPECT_TRUE(t.rows.empty());
    EXPECT_NE(t.error.find("Cannot open"), std::string::npos);
    // The load must not leave a file behind, which shows the read-only open.
    EXPECT_FALSE(std::filesystem::exists(missing));  // read-only: never made

    std::string text = folder.write("text.kovradb", "not a database at all, just some words\n");
    MaterialTable foreign = MaterialTable_load(text);
    EXPECT_TRUE(foreign.rows.empty());
    // Only a non-empty error is required, since a text file may be refused either when opening or
    // when preparing.
    EXPECT_FALSE(foreign.error.empty());
}

TEST(MaterialWindow, ShowsEveryMaterialReadOnly)
{
    int argc = 1;
    char name[] = "kovradatabase";
    char* argv[] = {name, nullptr};
    // Widgets need a QApplication to exist first.
    QApplication app(argc, argv);
    MaterialTable t = MaterialTable_load(builtDatabase());
    MaterialWindow window(builtDatabase(), t);
    window.show();
    QTableWidget* table = window.findChild<QTableWidget*>("KovraDatabase_Table");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), static_cast<int>(t.rows.size()));
    EXPECT_EQ(table->columnCount(), static_cast<int>(t.headers.size()));
    // NoEditTriggers means no cell can be edited from the table.
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(window.findChild<QLabel*>("KovraDatabase_Status")->text().contains("materials"));
}
