/*
 * MaterialTable_load opens the material database read-only, prepares one SELECT over
 * TABLE_MATERIAL and turns every cell into display text. It reads the column metadata before
 * stepping, so headers, columns and types are filled first and are parallel index by index.
 * header() adds the unit from units() to the column name, and cellText() picks a text by each
 * cell's storage class. Any failure leaves the table without rows and with error set, and
 * MaterialTable_isRelative checks names against RELATIVE_COLUMNS.
 */
#include "MaterialTable.h"

#include <sqlite3.h>

#include <charconv>
#include <map>

#include "kovText.h"

namespace {

// Units of the columns that carry one, as the database stores the values
// (the engine's own units: the piezoelectric constants and the polarisation
// in C/cm2, 1e4 times smaller than the device file's keys write them); the
// others are names, notes, ratios or relative values.
const std::map<std::string, std::string>& units()
{
    // A function-local static, built on the first call and returned by reference. Names absent
    // here get no unit in their header.
    static const std::map<std::string, std::string> table = {
        {"Thickness", "um"},
        {"Bandgap", "eV"},
        {"Affinity", "eV"},
        {"Eso", "eV"},
        {"NC", "1/cm3"},
        {"NV", "1/cm3"},
        {"Beta", "cm3/s"},
        {"Cn", "cm6/s"},
        {"Cp", "cm6/s"},
        {"DopantN", "1/cm3"},
        {"Taun", "s"},
        {"Taup", "s"},
        {"MobilityN", "cm2/Vs"},
        {"MobilityP", "cm2/Vs"},
        {"UrbachEA", "eV"},
        {"UrbachED", "eV"},
        {"UrbachTaunA", "s"},
        {"UrbachTaupA", "s"},
        {"UrbachTaunD", "s"},
        {"UrbachTaupD", "s"},
        {"Trap1N", "1/cm3"},
        {"Trap1Nr", "1/cm3"},
        {"Trap1E", "eV"},
        {"Trap1W", "eV"},
        {"Trap1Taun", "s"},
        {"Trap1Taup", "s"},
        {"Trap2N", "1/cm3"},
        {"Trap2Nr", "1/cm3"},
        {"Trap2E", "eV"},
        {"Trap2W", "eV"},
        {"Trap2Taun", "s"},
        {"Trap2Taup", "s"},
        {"LatticeA", "nm"},
        {"LatticeB", "nm"},
        {"LatticeC", "nm"},
        {"UrbachGA", "1/cm3/eV"},
        {"UrbachGD", "1/cm3/eV"},
        {"E31", "C/cm2"},
        {"E33", "C/cm2"},
        {"Psp", "C/cm2"},
        {"C11", "GPa"},
        {"C12", "GPa"},
        {"C13", "GPa"},
        {"C33", "GPa"},
        {"ThermalConductivity", "W/cm/K"},
        {"HeatCapacity", "J/g/K"},
    };
    return table;
}

// Matched by exact, case-sensitive comparison. The test expects each REAL column to be either in
// this list or in units(), never in both and never in neither.
const char* const RELATIVE_COLUMNS[] = {"BandgapType",  "Me",     "Mhh",    "Mlh",    "Msh",
                                        "Permittivity", "IndexN", "IndexK", "Trap1F", "Trap2F"};

std::string header(const std::string& column)
{
    auto unit = units().find(column);
    // "Bandgap" becomes "Bandgap (eV)", while "Name" stays "Name".
    return unit == units().end() ? column : column + " (" + unit->second + ")";
}

std::string cellText(sqlite3_stmt* statement, int column)
{
    // The choice follows the cell's storage class, not the column's declared type, so an integer
    // stored in a REAL column prints without a point.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL: return "";
    case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: {
        // to_chars writes a '.' whatever the locale says.
        char text[32];
        // Six significant digits in general format: 1.12 gives "1.12" and -2.9e-6 gives
        // "-2.9e-06". Any double fits in 32 characters at this precision.
        auto written =
            std::to_chars(text, text + sizeof text, sqlite3_column_double(statement, column),
                          std::chars_format::general, 6);
        return std::string(text, written.ptr);
    }
    case SQLITE_BLOB:
        // A blob is shown only by its size, as in "table, 48 bytes".
        return "table, " + std::to_string(sqlite3_column_bytes(statement, column)) + " bytes";
    default: {
        const unsigned char* text = sqlite3_column_text(statement, column);
        // A null text pointer gives an empty cell instead of a crash.
        return text ? reinterpret_cast<const char*>(text) : "";
    }
    }
}

}  // namespace

MaterialTable MaterialTable_load(const std::string& databasePath)
{
    MaterialTable table;
    sqlite3* db = nullptr;
    // The flags lack SQLITE_OPEN_CREATE, so a missing file fails here instead of being made.
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // On failure db may still hold a handle carrying the message; without one the text falls
        // back to KOV_NO_MEMORY.
        table.error = "Cannot open the material database " + databasePath + ": " +
                      (db ? sqlite3_errmsg(db) : KOV_NO_MEMORY);
        sqlite3_close(db);
        return table;
    }
    sqlite3_stmt* statement = nullptr;
    // A file that is not a database, or has no TABLE_MATERIAL, fails here. SELECT * takes whatever
    // columns the table has, and ORDER BY Id fixes the row order.
    if (sqlite3_prepare_v2(db, "SELECT * FROM TABLE_MATERIAL ORDER BY Id", -1, &statement,
                           nullptr) != SQLITE_OK) {
        table.error = "Cannot read the materials of " + databasePath + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return table;
    }
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(statement, c);
        // The declared type is null for a column that is an expression; it is stored as "".
        const char* type = sqlite3_column_decltype(statement, c);
        table.headers.push_back(header(name));
        table.columns.push_back(name);
        table.types.push_back(type != nullptr ? type : "");
    }
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) {
            row.push_back(cellText(statement, c));
        }
        table.rows.push_back(std::move(row));
    }
    // Any ending other than SQLITE_DONE drops the rows and headers read so far, so the caller
    // never sees a partial table.
    if (step != SQLITE_DONE) {
        table.error = "Cannot read the materials of " + databasePath + ": " + sqlite3_errmsg(db);
        table.rows.clear();
        table.headers.clear();
        table.columns.clear();
        table.types.clear();
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return table;
}

bool MaterialTable_isRelative(const std::string& column)
{
    for (const char* name : RELATIVE_COLUMNS) {
        if (column == name) {
            return true;
        }
    }
    return false;
}

std::string MaterialTable_defaultPath(const std::string& binDir)
{
    // binDir must end with '/': "/opt/kovra/bin/" gives
    // "/opt/kovra/bin/etc/semiconductor.kovradb".
    return binDir + "etc/semiconductor.kovradb";
}
