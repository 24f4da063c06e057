// The vocabulary of the device file: section kinds and key tables, in the
// order the writer follows, and the lookups the reader uses on them.
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "ekInput.h"
#include "ekLimits.h"
#include "ekRegion.h"
#include "kovbase.h"
#include "LuaEngineCore.h"

namespace {

constexpr int R = ekInput::TYPE_REAL;
constexpr int I = ekInput::TYPE_INTEGER;
constexpr int T = ekInput::TYPE_TEXT;

}  // namespace

// Every record table ends with a {nullptr, 0} entry: sectionRecordCount and keyIndex walk each
// table until they reach that null key, so a table without it would be read past its end.
const _ekRecord ekInput::RECORD_DEVICE[] = {
    {L"Name", T}, {L"Temperature", R}, {L"Polarization.Scale", R}, {nullptr, 0}};

// Anode.Type is text where Cathode.Type is real, and both Material keys are
// typed real although they hold names: files written so far rely on it.
const _ekRecord ekInput::RECORD_ANODE[] = {{L"Anode.Name", T},
                                           {L"Anode.Type", T},
                                           {L"Anode.Rn", R},
                                           {L"Anode.Rp", R},
                                           {L"Anode.Phi", R},
                                           {L"Anode.Tunnel", R},
                                           {L"Anode.Thickness", R},
                                           {L"Anode.Index.n", R},
                                           {L"Anode.Index.k", R},
                                           {L"Anode.Material", R},
                                           {L"Anode.Boundary", T},
                                           {L"Anode.Index.Model", T},
                                           {L"Anode.Index.File", T},
                                           {L"Anode.Index.Database", T},
                                           {nullptr, 0}};

// Holds the same fourteen keys as RECORD_ANODE in the same order, each with the Cathode prefix, so
// an index keyIndex returns for one electrode's key names the matching key of the other.
const _ekRecord ekInput::RECORD_CATHODE[] = {{L"Cathode.Name", T},
                                             {L"Cathode.Type", R},
                                             {L"Cathode.Rn", R},
                                             {L"Cathode.Rp", R},
                                             {L"Cathode.Phi", R},
                                             {L"Cathode.Tunnel", R},
                                             {L"Cathode.Thickness", R},
                                             {L"Cathode.Index.n", R},
                                             {L"Cathode.Index.k", R},
                                             {L"Cathode.Material", R},
                                             {L"Cathode.Boundary", T},
                                             {L"Cathode.Index.Model", T},
                                             {L"Cathode.Index.File", T},
                                             {L"Cathode.Index.Database", T},
                                             {nullptr, 0}};

// Dopant.F stands twice (55 and 59); lookups find the first.
const _ekRecord ekInput::RECORD_LAYER[] = {{L"Name", T},
                                           {L"Label", T},
                                           {L"Material", T},
                                           {L"Thickness", R},
                                           {L"Bandgap", R},
                                           {L"BandgapType", T},
                                           {L"Affinity", R},
                                           {L"Permittivity", R},
                                           {L"NC", R},
                                           {L"NV", R},
                                           {L"Eso", R},
                                           {L"Me", R},
                                           {L"Mhh", R},
                                           {L"Mlh", R},
                                           {L"Msh", R},
                                           {L"Beta", R},
                                           {L"Cn", R},
                                           {L"Cp", R},
                                           {L"Taun", R},
                                           {L"Taup", R},
                                           {L"Composition.x", R},
                                           {L"Composition.y", R},
                                           {L"Bandgap.Bowing", R},
                                           {L"Affinity.Bowing", R},
                                           {L"Lattice.Type", T},
                                           {L"Lattice.a", R},
                                           {L"Lattice.b", R},
                                           {L"Lattice.c", R},
                                           {L"Lattice.e31", R},
                                           {L"Lattice.e33", R},
                                           {L"Lattice.c11", R},
                                           {L"Lattice.c12", R},
                                           {L"Lattice.c13", R},
                                           {L"Lattice.c33", R},
                                           {L"Lattice.Psp", R},
                                           {L"Tunnel.Model", R},
                                           {L"Urbach.Enable", T},
                                           {L"Urbach.EA", R},
                                           {L"Urbach.ED", R},
                                           {L"Urbach.GA", R},
                                           {L"Urbach.GD", R},
                                           {L"Urbach.TaunA", R},
                                           {L"Urbach.TaupA", R},
                                           {L"Urbach.TaunD", R},
                                           {L"Urbach.TaupD", R},
                                           {L"Index.n", R},
                                           {L"Index.k", R},
                                           {L"Therm.C", R},
                                           {L"Therm.Heat", R},
                                           {L"Mobility.N", R},
                                           {L"Mobility.P", R},
                                           {L"Dopant.Type", R},
                                           {L"Dopant.N", R},
                                           {L"Dopant.Nr", R},
                                           {L"Dopant.E", R},
                                           {L"Dopant.F", R},
                                           {L"Dopant.W", R},
                                           {L"Dopant.Taun", R},
                                           {L"Dopant.Taup", R},
                                           {L"Dopant.F", R},
                                           {L"Trap1.Type", R},
                                           {L"Trap1.N", R},
                                           {L"Trap1.Nr", R},
                                           {L"Trap1.E", R},
                                           {L"Trap1.F", R},
                                           {L"Trap1.W", R},
                                           {L"Trap1.Taun", R},
                                           {L"Trap1.Taup", R},
                                           {L"Trap2.Type", R},
                                           {L"Trap2.N", R},
                                           {L"Trap2.Nr", R},
                                           {L"Trap2.E", R},
                                           {L"Trap2.F", R},
                                           {L"Trap2.W", R},
                                           {L"Trap2.Taun", R},
                                           {L"Trap2.Taup", R},
                                           {L"Trap3.Type", R},
                                           {L"Trap3.N", R},
                                           {L"Trap3.Nr", R},
                                           {L"Trap3.E", R},
                                           {L"Trap3.F", R},
                                           {L"Trap3.W", R},
                                           {L"Trap3.Taun", R},
                                           {L"Trap3.Taup", R},
                                           {L"Trap4.Type", R},
                                           {L"Trap4.N", R},
                                           {L"Trap4.Nr", R},
                                           {L"Trap4.E", R},
                                           {L"Trap4.F", R},
                                           {L"Trap4.W", R},
                                           {L"Trap4.Taun", R},
                                           {L"Trap4.Taup", R},
                                           {L"Trap5.Type", R},
                                           {L"Trap5.N", R},
                                           {L"Trap5.Nr", R},
                                           {L"Trap5.E", R},
                                           {L"Trap5.F", R},
                                           {L"Trap5.W", R},
                                           {L"Trap5.Taun", R},
                                           {L"Trap5.Taup", R},
                                           {L"Index.Model", T},
                                           {L"Mobility.Model", T},
                                           {L"Bandgap.Model", T},
                                           {L"Dopant.Model", T},
                                           {L"Trap.Model", T},
                                           {L"Trap.Count", I},
                                           {L"Permittivity.Model", T},
                                           {L"Recombination.Model", T},
                                           {L"Lattice.Model", T},
                                           {L"Index.File", T},
                                           {L"Index.Database", T},
                                           {L"Mesh.Points", I},
                                           {nullptr, 0}};

// Both sweep sections carry a Step and a Points count; SOURCE_NEEDS below lists which keys each
// source kind requires.
const _ekRecord ekInput::RECORD_VOLTAGE[] = {
    {L"Voltage.Source", T}, {L"Voltage.Start", R}, {L"Voltage.End", R},    {L"Voltage.Step", R},
    {L"Voltage.Jinf", R},   {L"Voltage.Jsup", R},  {L"Voltage.Points", I}, {nullptr, 0}};

const _ekRecord ekInput::RECORD_LIGHT[] = {
    {L"Light.Source", T}, {L"Light.Wavelength", R},  {L"Light.Start", R},
    {L"Light.End", R},    {L"Light.Step", R},        {L"Light.Points", I},
    {L"Light.Flux", R},   {L"Light.Propagation", T}, {nullptr, 0}};

// Numeric.Points is this section's one integer key, and applyNumeric reads it through
// integerValue; every other key here is read either as a word or as a real.
const _ekRecord ekInput::RECORD_NUMERIC[] = {
    {L"Numeric.Verbose", T}, {L"Numeric.SaveFull", T},
    {L"Numeric.Method", T},  {L"Numeric.InnermostSolver", T},
    {L"Numeric.Tol", R},     {L"Numeric.Damp", R},
    {L"Numeric.Mesh", T},    {L"Numeric.Points", I},
    {L"Numeric.Guess", T},   {nullptr, 0}};

// Every Command key is text: applyCommand reads OutDirDate and Plot as Yes/No words and OutDir as
// a folder name.
const _ekRecord ekInput::RECORD_COMMAND[] = {
    {L"Command.OutDir", T}, {L"Command.OutDirDate", T}, {L"Command.Plot", T}, {nullptr, 0}};

namespace {
// The size cap for script side files, taken from the script engine's own limit and converted to
// size_t so that it fits the maxBytes column of SIDE_FILES.
constexpr size_t SCRIPT_BYTES = static_cast<size_t>(LuaEngineCore::SCRIPT_BYTES_MAX);
// One less than the region's index text size, so that an index file's contents are capped one
// below that size.
constexpr size_t INDEX_BYTES = static_cast<size_t>(ekRegion::INDEX_TEXT_SIZE - 1);
}  // namespace

// Each entry names a section, a key whose value can name a file, and the most bytes that file may
// hold; layer keys are listed once under the bare name "Layer", not under Layer1 to Layer9.
const _ekSideFile ekInput::SIDE_FILES[SIDE_FILE_COUNT] = {
    {L"Voltage", L"Voltage.Source", ekLimits::SWEEP_FILE_BYTES_MAX},
    {L"Light", L"Light.Source", ekLimits::SWEEP_FILE_BYTES_MAX},
    {L"Numeric", L"Numeric.Mesh", ekLimits::MESH_FILE_BYTES_MAX},
    {L"Numeric", L"Numeric.Guess", ekLimits::MESH_FILE_BYTES_MAX},
    {L"Layer", L"Index.File", INDEX_BYTES},
    {L"Layer", L"Index.Model", SCRIPT_BYTES},
    {L"Layer", L"Mobility.Model", SCRIPT_BYTES},
    {L"Layer", L"Bandgap.Model", SCRIPT_BYTES},
    {L"Layer", L"Dopant.Model", SCRIPT_BYTES},
    {L"Layer", L"Trap.Model", SCRIPT_BYTES},
    {L"Layer", L"Permittivity.Model", SCRIPT_BYTES},
    {L"Layer", L"Recombination.Model", SCRIPT_BYTES},
    {L"Layer", L"Lattice.Model", SCRIPT_BYTES},
    {L"Anode", L"Anode.Index.Model", SCRIPT_BYTES},
    {L"Cathode", L"Cathode.Index.Model", SCRIPT_BYTES},
};

// Matches on the key column alone, with kov_equalsNoCase, and returns the first match's cap; the
// section column takes no part in the lookup.
size_t ekInput::sideFileBytes(const wchar_t* key)
{
    // A linear scan over the fixed-size array; it needs no terminator because its length is
    // SIDE_FILE_COUNT.
    for (const _ekSideFile& file : SIDE_FILES) {
        // A null key never matches, so the loop runs to its end and the call returns 0.
        if (key != nullptr && kov_equalsNoCase(file.key, key)) {
            return file.maxBytes;
        }
    }
    // 0 stands for a key that names no side file, for example "Light.Flux" or any key absent from
    // the table.
    return 0;
}

// Entries are matched by key and value together, so Light.Source appears twice: "Mono" requires
// Light.Wavelength and Light.Flux, while "Sweep" requires Light.Start, Light.End, Light.Step and
// Light.Flux. Each fixed-size key list ends at a nullptr unless it is full: the sweep light list
// fills all four slots and holds no null.
const _ekSourceNeeds ekInput::SOURCE_NEEDS[SOURCE_NEEDS_COUNT] = {
    {L"Voltage.Source",
     L"Sweep",
     L"sweep voltage source",
     {L"Voltage.Start", L"Voltage.End", L"Voltage.Step", nullptr},
     {}},
    {L"Light.Source",
     L"Mono",
     L"monochromatic light source",
     {L"Light.Wavelength", L"Light.Flux", nullptr},
     {L"Light.Start", nullptr}},
    {L"Light.Source",
     L"Sweep",
     L"sweep monochromatic light source",
     {L"Light.Start", L"Light.End", L"Light.Step", L"Light.Flux"},
     {L"Light.Wavelength", nullptr, nullptr, nullptr}},
};

// The first field is a section kind, not the array position. All nine layers share kind 2 and
// RECORD_LAYER, so the kinds jump from 2 to 11; Layer2, for example, sits at position 3 but has
// kind 2. The {-1, nullptr, nullptr} entry closes the table.
const _ekSection ekInput::SECTION[] = {{0, L"Device", RECORD_DEVICE},
                                       {1, L"Anode", RECORD_ANODE},
                                       {2, L"Layer1", RECORD_LAYER},
                                       {2, L"Layer2", RECORD_LAYER},
                                       {2, L"Layer3", RECORD_LAYER},
                                       {2, L"Layer4", RECORD_LAYER},
                                       {2, L"Layer5", RECORD_LAYER},
                                       {2, L"Layer6", RECORD_LAYER},
                                       {2, L"Layer7", RECORD_LAYER},
                                       {2, L"Layer8", RECORD_LAYER},
                                       {2, L"Layer9", RECORD_LAYER},
                                       {11, L"Cathode", RECORD_CATHODE},
                                       {12, L"Voltage", RECORD_VOLTAGE},
                                       {13, L"Light", RECORD_LIGHT},
                                       {14, L"Numeric", RECORD_NUMERIC},
                                       {15, L"Command", RECORD_COMMAND},
                                       {-1, nullptr, nullptr}};

namespace {

// The vocabulary is plain ASCII and is matched with ASCII folding alone:
// no other letter of a file may pass for one of its names, whatever the
// locale's idea of case.
wchar_t foldCase(wchar_t c)
{
    // Only A to Z are folded, so a non-ASCII letter is compared as it stands and can never equal
    // an ASCII name.
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Both strings must be non-null and null-terminated; the loop runs until the shorter one ends.
bool equalsAsciiNoCase(const wchar_t* a, const wchar_t* b)
{
    for (; *a && *b; ++a, ++b) {
        if (foldCase(*a) != foldCase(*b)) {
            return false;
        }
    }
    // Equal only when both strings end at the same point: comparing "Layer1" with "Layer" stops
    // after five letters with '1' against the terminator, and gives false.
    return *a == *b;
}

// Whether text begins with prefix, letter case aside.
bool beginsAsciiNoCase(const wchar_t* text, const wchar_t* prefix)
{
    // The loop is bounded by the prefix; the check on text's terminator stops it from reading past
    // a text shorter than the prefix.
    for (; *prefix; ++text, ++prefix) {
        if (*text == L'\0' || foldCase(*text) != foldCase(*prefix)) {
            return false;
        }
    }
    // Reached once every prefix letter has matched; an empty prefix always gives true.
    return true;
}

}  // namespace

// Returns the position in SECTION, ignoring ASCII case, so "layer3" gives 4 and "Command" gives
// 15; a null name or an unknown name gives -1.
int ekInput::sectionIndex(const wchar_t* name)
{
    if (name == nullptr) {
        return -1;
    }
    // Bounded by SECTIONCOUNT rather than by the table's closing entry, so that entry is never
    // compared.
    for (int i = 0; i < SECTIONCOUNT; ++i) {
        if (equalsAsciiNoCase(SECTION[i].name, name)) {
            return i;
        }
    }
    return -1;
}

// Counts the records in front of the null key; for "Command" (position 15) that is 3. An
// out-of-range position gives 0 rather than an error.
int ekInput::sectionRecordCount(int section)
{
    if (section < 0 || section >= SECTIONCOUNT) {
        return 0;
    }
    int count = 0;
    // A section whose table has no closing null key would be read past its end here.
    while (SECTION[section].records[count].key != nullptr) {
        ++count;
    }
    return count;
}

// Returns the key's position within its section's record table, or -1 when the section or the key
// is unknown or the key is null; isText may be null when the caller needs only the position.
int ekInput::keyIndex(const wchar_t* section, const wchar_t* key, bool* isText)
{
    const int position = sectionIndex(section);
    if (position < 0 || key == nullptr) {
        return -1;
    }
    // Layer1 to Layer9 share RECORD_LAYER, so a given layer key returns the same index in every
    // layer section.
    const _ekRecord* records = SECTION[position].records;
    for (int i = 0; records[i].key != nullptr; ++i) {
        if (equalsAsciiNoCase(records[i].key, key)) {
            // Integer and real records both set false; only TYPE_TEXT sets true.
            if (isText != nullptr) {
                *isText = (records[i].type == TYPE_TEXT);
            }
            return i;
        }
    }
    return -1;
}

// Rewrites key in place inside a buffer of keySize elements; an unknown section or a null key
// leaves the buffer untouched.
void ekInput::normalizeKey(int section, wchar_t* key, size_t keySize)
{
    if (key == nullptr || section < 0 || section >= SECTIONCOUNT) {
        return;
    }
    // [Device] and layer keys are bare; the other sections spell theirs with
    // the section name in front.
    const bool bare =
        section == SECTION_DEVICE || (section >= SECTION_LAYER1 && section <= SECTION_LAYER9);
    // Section names ignore letter case, in a key's prefix as in a header:
    // "voltage.end" is the section's own "Voltage.End".
    const wchar_t* name = SECTION[section].name;
    // Reading key[nameLength] below stays inside the string, because beginsAsciiNoCase has already
    // confirmed that key holds at least nameLength characters.
    const size_t nameLength = std::wcslen(name);
    // For the Voltage section, "voltage.end" passes this test and its prefix becomes "Voltage",
    // giving "Voltage.end"; "voltages.end" fails because the character after the name is not '.'.
    if (beginsAsciiNoCase(key, name) && key[nameLength] == L'.') {
        // Only the prefix is overwritten, with the same number of characters, so the key keeps its
        // length and its terminator.
        std::copy(name, name + nameLength, key);
    }
    // The size passed on is the smaller of the caller's buffer and KEY_WORK_SIZE, so
    // foConfig::normalizeKey never works past either limit.
    foConfig::normalizeKey(SECTION[section].name, bare, key,
                           keySize < KEY_WORK_SIZE ? keySize : KEY_WORK_SIZE);
}
