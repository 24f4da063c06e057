// What the reader tells the user about a value it cannot take as written:
// refusals name the line, the key, the text and what is accepted; values
// the run changes or leaves unused are warned with the line, the key, the
// value given and the value used, even with warnings switched off; files
// named by a device file are found from the device file's own folder.
#include <sys/stat.h>

#include <map>

#include "inputTestSupport.h"
#include "kovKeyWords.h"

using namespace inputtest;

namespace {

// LAYER is lines 2 to 5 of every body below.

// "{dir}" in an expected text stands for the scratch folder.
std::string withFolder(std::string text, const TempFolder& scratch)
{
    // Each pass searches again from the start of the text, so every "{dir}" is replaced wherever
    // it stands. With a scratch folder F, "looked for {dir}/mesh.txt" becomes "looked for
    // F/mesh.txt". A text with no mark comes back unchanged, so messages that name no file pass
    // through as written.
    const std::string mark = "{dir}";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
        text.replace(at, mark.size(), scratch.folder().string());
    }
    return text;
}

// One device file the reader must refuse: the case name, the body written as the file, the one
// message expected for it and the line the run reports. The message may hold {dir} marks, which
// withFolder fills in with each case's own folder.
struct Refusal {
    const char* name;
    std::string body;
    const char* message;  // exact
    int line;             // 0-based line output
};

const Refusal REFUSALS[] = {
    {"unknown word of a word-valued key", LAYER + "[Numeric]\n    Numeric.Method=\"Newtn\"\n",
     "[ERROR]   invalid value at line 7: Numeric.Method = \"Newtn\" (accepted: Newton, Gummel)\n",
     6},
    {"key given twice", LAYER + "    Thickness=2\n",
     "[ERROR]   invalid syntax at line 6: Thickness given twice in [Layer1] (first at line 3)\n",
     5},
    {"key given twice with its prefix", LAYER + "[Anode]\n    Phi=0.5\n    Anode.Phi=0.6\n",
     "[ERROR]   invalid syntax at line 8: Anode.Phi given twice in [Anode] (first at line 7)\n", 7},
    {"unclosed quote", "[Device]\n    Name=\"GaAs cell   # front\n" + LAYER,
     "[ERROR]   invalid syntax at line 3: unclosed quote in Name = \"GaAs cell   # front\n", 2},
    {"mesh file missing", LAYER + "[Numeric]\n    Numeric.Mesh=\"mesh.txt\"\n",
     "[ERROR]   file not found at line 7: Numeric.Mesh = \"mesh.txt\" (looked for "
     "{dir}/mesh.txt)\n",
     6},
    {"guess file missing", LAYER + "[Numeric]\n    Numeric.Guess=\"guess.txt\"\n",
     "[ERROR]   file not found at line 7: Numeric.Guess = \"guess.txt\" (looked for "
     "{dir}/guess.txt)\n",
     6},
    {"bias file missing", LAYER + "[Voltage]\n    Voltage.Source=\"bias.txt\"\n",
     "[ERROR]   invalid value at line 7: Voltage.Source = \"bias.txt\" (accepted: Sweep, None, or "
     "an existing bias file; looked for {dir}/bias.txt)\n",
     6},
    {"wavelength step giving more wavelengths than a sweep holds",
     LAYER + "[Light]\n    Light.Source=\"EQE\"\n    Light.Start=0.1\n    Light.End=10\n"
             "    Light.Step=0.001\n    Light.Flux=1e16\n",
     "[ERROR]   invalid value at line 10: Light.Step = \"0.001\" (accepted: from 0.0019804 um, "
     "End - Start over 4999: a wavelength sweep takes at most 5000 wavelengths)\n",
     9},
    {"wavelength step below the least",
     LAYER + "[Light]\n    Light.Source=\"EQE\"\n    Light.Start=0.4\n    Light.End=0.4000001\n"
             "    Light.Step=5e-8\n    Light.Flux=1e16\n",
     "[ERROR]   invalid value at line 10: Light.Step = \"5e-8\" (accepted: from 1e-06 um: a finer "
     "step is no longer told apart in the result files)\n",
     9},
    {"layer after a gap", LAYER + "[Layer3]\n    Thickness=1\n    Dopant.N=1e16\n",
     "[ERROR]   invalid device at line 6: [Layer3] without [Layer2] (layers are numbered from "
     "Layer1 without gaps)\n",
     5},
    {"thickness with a unit", "[Layer1]\n    Thickness=3um\n    Dopant.N=1e16\n",
     "[ERROR]   invalid expression at line 3: Thickness = 3um (a number, or an expression of "
     "numbers and $variables, is expected)\n",
     2},
    {"decimal comma", "[Layer1]\n    Thickness=3,5\n    Dopant.N=1e16\n",
     "[ERROR]   invalid expression at line 3: Thickness = 3,5 (a number, or an expression of "
     "numbers and $variables, is expected)\n",
     2},
    {"negative doping", "[Layer1]\n    Thickness=1\n    Dopant.N=-1e17\n",
     "[ERROR]   invalid value at line 4: Dopant.N = \"-1e17\" (accepted: from 0 to 1e+22 "
     "1/cm3)\n",
     3},
    {"unknown doping type", "[Layer1]\n    Thickness=1\n    Dopant.Type=\"X\"\n    Dopant.N=1\n",
     "[ERROR]   invalid value at line 4: Dopant.Type = \"X\" (accepted: N, D, Donor, P, A, "
     "Acceptor, I, Intrinsic)\n",
     3},
    {"trap count outside 0..5", LAYER + "    Trap.Count=7\n",
     "[ERROR]   invalid value at line 6: Trap.Count = \"7\" (accepted: from 0 to 5 traps)\n", 5},
    {"trap count of 0 beside a trap model",
     LAYER + "    Trap.Model=\"traps.lua\"\n    Trap.Count=0\n",
     "[ERROR]   invalid value at line 7: Trap.Count = \"0\" (accepted: from 1 to 5 with a "
     "Trap.Model: a trap model makes Trap.Count traps; Trap.Model at line 6)\n",
     6},
    {"unknown trap type", LAYER + "    Trap1.Type=\"X\"\n",
     "[ERROR]   invalid value at line 6: Trap1.Type = \"X\" (accepted: D, Donor, A, Acceptor)\n",
     5},
    {"trap lifetime out of range",
     LAYER + "    Trap1.Type=\"D\"\n    Trap1.N=1e15\n    Trap1.Nr=1e19\n    Trap1.E=0.2\n"
             "    Trap1.Taun=0\n    Trap1.Taup=1e-9\n",
     "[ERROR]   invalid value at line 10: Trap1.Taun = \"0\" (accepted: from 1e-15 to 1000 s)\n",
     9},
    {"unknown Urbach word", LAYER + "    Urbach.Enable=\"maybe\"\n",
     "[ERROR]   invalid value at line 6: Urbach.Enable = \"maybe\" (accepted: Yes, Y, Def, "
     "Default, None, No, N)\n",
     5},
    {"unknown contact kind", LAYER + "[Anode]\n    Anode.Type=\"Schotky\"\n",
     "[ERROR]   invalid value at line 7: Anode.Type = \"Schotky\" (accepted: Schottky, Ohmic)\n",
     6},
    {"unknown contact metal", LAYER + "[Cathode]\n    Cathode.Material=\"Gold\"\n",
     "[ERROR]   invalid value at line 7: Cathode.Material = \"Gold\" (accepted: Cx (no metal "
     "film), Al, Ag, Au, Cu, Ni, Pt, Ti)\n",
     6},
    {"unknown plot word", LAYER + "[Command]\n    Command.Plot=\"Maybe\"\n",
     "[ERROR]   invalid value at line 7: Command.Plot = \"Maybe\" (accepted: Yes, Y, None, No, "
     "N)\n",
     6},
    // LAYER is silicon, whose bandgap of 1.12 eV bounds the sweep.
    {"voltage step above a fifth of the bandgap",
     LAYER + "[Voltage]\n    Voltage.Start=0\n    Voltage.End=1\n    Voltage.Step=0.5\n",
     "[ERROR]   invalid value at line 9: Voltage.Step = \"0.5\" (accepted: at most 0.224 V, a "
     "fifth of the bandgap of Layer1, 1.12 eV)\n",
     8},
    {"voltage end beyond twenty bandgaps",
     LAYER + "[Voltage]\n    Voltage.Start=0\n    Voltage.End=60\n    Voltage.Step=0.01\n",
     "[ERROR]   invalid value at line 8: Voltage.End = \"60\" (accepted: from -22.4 to 22.4 V, 20 "
     "times the bandgap of Layer1, 1.12 eV)\n",
     7},
    {"voltage start beyond twenty bandgaps",
     LAYER + "[Voltage]\n    Voltage.Start=-22.5\n    Voltage.End=0\n    Voltage.Step=0.1\n",
     "[ERROR]   invalid value at line 7: Voltage.Start = \"-22.5\" (accepted: from -22.4 to "
     "22.4 V, 20 times the bandgap of Layer1, 1.12 eV)\n",
     6},
    {"quoted word for a count", LAYER + "    Mesh.Points=\"abc\"\n",
     "[ERROR]   invalid value at line 6: Mesh.Points = \"abc\" (accepted: a whole number, from 5 "
     "to 5000 points)\n",
     5},
    {"quoted word for a number", "[Layer1]\n    Thickness=\"thick\"\n    Dopant.N=1e16\n",
     "[ERROR]   invalid value at line 3: Thickness = \"thick\" (accepted: a number, from 0.0001 "
     "to 10000 um)\n",
     2},
    {"quoted word for a number that 0 would satisfy", LAYER + "    Dopant.E=\"shallow\"\n",
     "[ERROR]   invalid value at line 6: Dopant.E = \"shallow\" (accepted: a number, from 0 to 10 "
     "eV)\n",
     5},
    {"trap count written as a power of ten", LAYER + "    Trap.Count=1e6\n",
     "[ERROR]   invalid value at line 6: Trap.Count = \"1e6\" (accepted: from 0 to 5 traps)\n", 5},
    // Each rule of a sweep is named with the key that breaks it.
    {"sweep running downwards",
     LAYER + "[Voltage]\n    Voltage.Start=0.6\n    Voltage.End=0\n    Voltage.Step=0.01\n",
     "[ERROR]   invalid value at line 8: Voltage.End = \"0\" (accepted: at least Voltage.Start, "
     "0.6 V: a sweep runs upwards from Voltage.Start to Voltage.End; Voltage.Start at line 7)\n",
     7},
    {"sweep of one bias with a step",
     LAYER + "[Voltage]\n    Voltage.Start=0.5\n    Voltage.End=0.5\n    Voltage.Step=0.01\n",
     "[ERROR]   invalid value at line 9: Voltage.Step = \"0.01\" (accepted: 0 when Voltage.Start "
     "equals Voltage.End, a sweep of one bias; Voltage.Start at line 7; Voltage.End at line 8)\n",
     8},
    {"sweep start beyond 100 V",
     LAYER + "[Voltage]\n    Voltage.Start=-150\n    Voltage.End=0\n    Voltage.Step=0.01\n",
     "[ERROR]   invalid value at line 7: Voltage.Start = \"-150\" (accepted: from -100 to 100 V)\n",
     6},
    {"voltage step below a thousandth of kT/q",
     LAYER + "[Voltage]\n    Voltage.Start=0\n    Voltage.End=0.4\n    Voltage.Step=0.00001\n",
     "[ERROR]   invalid value at line 9: Voltage.Step = \"0.00001\" (accepted: from 2.5852e-05 V, "
     "a thousandth of the thermal voltage kT/q at 300 K, to the smaller of End - Start, 0.4 V, "
     "and 0.224 V, a fifth of the bandgap of Layer1, 1.12 eV)\n",
     8},
    {"voltage step above the sweep",
     LAYER + "[Voltage]\n    Voltage.Start=0\n    Voltage.End=0.1\n    Voltage.Step=0.2\n",
     "[ERROR]   invalid value at line 9: Voltage.Step = \"0.2\" (accepted: at most End - Start, "
     "0.1 V; Voltage.Start at line 7; Voltage.End at line 8)\n",
     8},
    {"current limits crossed",
     LAYER + "[Voltage]\n    Voltage.Start=0\n    Voltage.End=0.4\n    Voltage.Step=0.01\n"
             "    Voltage.Jinf=10\n    Voltage.Jsup=-10\n",
     "[ERROR]   invalid value at line 11: Voltage.Jsup = \"-10\" (accepted: above Voltage.Jinf, 10 "
     "A/cm2; Voltage.Jinf at line 10)\n",
     10},
    {"model script missing", LAYER + "    Mobility.Model=\"nomodel.lua\"\n",
     "[ERROR]   model file not found at line 6: Mobility.Model = \"nomodel.lua\" (looked for "
     "{dir}/nomodel.lua)\n",
     5},
    {"AM1.5 without a voltage source", LAYER + "[Light]\n    Light.Source=\"AM1.5\"\n",
     "[ERROR]   light without a voltage source at line 7: Light.Source = \"AM1.5\" needs a bias "
     "sweep or a bias file in [Voltage] (without one, use Light.Source=\"EQE\" for a wavelength "
     "sweep)\n",
     6},
    {"undefined variable in an expression", LAYER + "    Mesh.Points=2 * $n\n",
     "[ERROR]   Variable not defined at line 6: $n, in Mesh.Points (a variable is defined on a "
     "line \"$n = value\" above its use)\n",
     5},
    {"variable defined by an undefined one", "$a = $b * 2\n" + LAYER,
     "[ERROR]   invalid variable definition at line 2: $a = $b * 2 uses $b, which is not defined "
     "above it\n",
     1},
    {"sixty-fifth variable",
     [] {
         // The lambda runs once, while REFUSALS is initialised, and builds sixty-five definitions,
         // $v1 = 1 up to $v65 = 65, one to a line, ahead of LAYER.
         std::string lines;
         for (int i = 1; i <= 65; ++i) {
             lines += "$v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
         }
         // LAYER follows the variables, so apart from its variables the body is the same device
         // the other cases use.
         return lines + LAYER;
     }(),
     "[ERROR]   invalid variable definition at line 66: $v65: a device file holds at most 64 "
     "variables\n",
     65},
    // Rules tying two keys, or a key and the first layer's bandgap, name
    // the key blamed, its limit given the others, and the others' lines.
    {"acceptor Urbach tail denser than 1e24", LAYER + "    Urbach.EA=5\n    Urbach.GA=1e24\n",
     "[ERROR]   invalid value at line 7: Urbach.GA = \"1e24\" (accepted: at most 4e+23 1/cm3/eV "
     "with Urbach.EA = 5 eV: Urbach.EA x Urbach.GA / 2 is at most 1e+24 "
     "1/cm3; Urbach.EA at line 6)\n",
     6},
    {"donor Urbach tail denser than 1e24", LAYER + "    Urbach.GD=1e24\n    Urbach.ED=2.5\n",
     "[ERROR]   invalid value at line 6: Urbach.GD = \"1e24\" (accepted: at most 8e+23 1/cm3/eV "
     "with Urbach.ED = 2.5 eV: Urbach.ED x Urbach.GD / 2 is at most 1e+24 "
     "1/cm3; Urbach.ED at line 7)\n",
     5},
    // InGaAs at x = 0.5: InAs 0.354 eV and 4.9 eV, GaAs 1.42 eV and 4.07 eV,
    // so the unbowed bandgap is 0.887 eV and the affinity 4.485 eV; the
    // bowing that keeps each above 0.001 eV is at most (E - 0.001) / 0.25.
    {"alloy bandgap bowed below its range",
     LAYER + "    Material=\"InGaAs\"\n    Composition.x=0.5\n    Bandgap.Bowing=20\n",
     "[ERROR]   invalid value at line 8: Bandgap.Bowing = \"20\" (accepted: from -20 to 3.544 eV "
     "with Composition.x = 0.5: the bandgap of InGaAs, 0.887 eV less x (1 - x) times the bowing, "
     "lies from 0.001 to 20 eV; Composition.x at line 7; Material at line 6)\n",
     7},
    {"alloy affinity bowed below its range",
     LAYER + "    Material=\"InGaAs\"\n    Affinity.Bowing=18\n    Composition.x=0.5\n",
     "[ERROR]   invalid value at line 7: Affinity.Bowing = \"18\" (accepted: from -20 to 17.936 eV "
     "with Composition.x = 0.5: the affinity of InGaAs, 4.485 eV less x (1 - x) times the "
     "bowing, lies from 0.001 to 20 eV; Composition.x at line 8; Material at line 6)\n",
     6},
    {"voltage step above a fifth of a bandgap the file gives",
     LAYER + "    Bandgap=1.12\n[Voltage]\n    Voltage.Start=0\n    Voltage.End=1\n"
             "    Voltage.Step=0.28\n",
     "[ERROR]   invalid value at line 10: Voltage.Step = \"0.28\" (accepted: at most 0.224 V, a "
     "fifth of the bandgap of Layer1, 1.12 eV; Bandgap of Layer1 at line 6)\n",
     9},
    {"voltage step below a thousandth of kT/q at the file's temperature",
     "[Device]\n    Temperature=600\n" + LAYER +
         "[Voltage]\n    Voltage.Start=0\n    Voltage.End=0.4\n    Voltage.Step=0.00004\n",
     "[ERROR]   invalid value at line 11: Voltage.Step = \"0.00004\" (accepted: from 5.1704e-05 "
     "V, a thousandth of the thermal voltage kT/q at 600 K, to the smaller of End - Start, 0.4 V, "
     "and 0.224 V, a fifth of the bandgap of Layer1, 1.12 eV; Temperature at line 3)\n",
     10},
    {"wavelength sweep running downwards",
     LAYER + "[Light]\n    Light.Source=\"EQE\"\n    Light.Start=0.8\n    Light.End=0.4\n"
             "    Light.Step=0.01\n    Light.Flux=1e16\n",
     "[ERROR]   invalid value at line 9: Light.End = \"0.4\" (accepted: at least Light.Start, 0.8 "
     "um: a sweep runs upwards from Light.Start to Light.End; Light.Start at line 8)\n",
     8},
    {"wavelength step beyond the sweep",
     LAYER + "[Light]\n    Light.Source=\"EQE\"\n    Light.Start=0.4\n    Light.End=0.5\n"
             "    Light.Step=0.2\n    Light.Flux=1e16\n",
     "[ERROR]   invalid value at line 10: Light.Step = \"0.2\" (accepted: at most End - Start, "
     "0.1 um; Light.Start at line 8; Light.End at line 9)\n",
     9},
    {"output folder that cannot be made",
     LAYER + "[Command]\n    Command.OutDir=\"device.kovra/out\"\n",
     "[ERROR]   cannot make the output folder at line 7: Command.OutDir = \"device.kovra/out\" "
     "({dir}/device.kovra/out: a file stands where a folder of that path should be)\n",
     6},
    // A folder that exists but takes no files: said with the key, not by
    // the first file the run cannot make there.
    {"output folder that takes no files", LAYER + "[Command]\n    Command.OutDir=\"/proc\"\n",
     "[ERROR]   cannot make the output files at line 7: Command.OutDir = \"/proc\" (/proc: the "
     "file system there takes no new files (a system folder such as /proc or /sys))\n",
     6},
    {"output folder inside a folder that takes no files",
     LAYER + "[Command]\n    Command.OutDir=\"/proc/results\"\n",
     "[ERROR]   cannot make the output folder at line 7: Command.OutDir = \"/proc/results\" "
     "(/proc/results: the file system there takes no new files (a system folder such as /proc or "
     "/sys))\n",
     6},
};

// Runs NamesLineKeyTextAndWhatIsAccepted once for each REFUSALS entry. The fixture adds nothing to
// testing::TestWithParam and only binds the parameter type.
class InputRefusedValue : public testing::TestWithParam<Refusal> {};

// Side files that exist as FIFOs (a reader would block on them) are named
// for what they are, not reported missing.
const Refusal FIFO_REFUSALS[] = {
    {"mesh file", LAYER + "[Numeric]\n    Numeric.Mesh=\"pipe.txt\"\n",
     "[ERROR]   file refused at line 7: Numeric.Mesh = \"pipe.txt\" ({dir}/pipe.txt is a FIFO, "
     "not a regular file)\n",
     6},
    {"guess file", LAYER + "[Numeric]\n    Numeric.Guess=\"pipe.txt\"\n",
     "[ERROR]   file refused at line 7: Numeric.Guess = \"pipe.txt\" ({dir}/pipe.txt is a FIFO, "
     "not a regular file)\n",
     6},
    {"bias file", LAYER + "[Voltage]\n    Voltage.Source=\"pipe.txt\"\n",
     "[ERROR]   file refused at line 7: Voltage.Source = \"pipe.txt\" ({dir}/pipe.txt is a FIFO, "
     "not a regular file)\n",
     6},
    {"index file", LAYER + "    Index.File=\"pipe.nk\"\n",
     "[ERROR]   file refused at line 6: Index.File = \"pipe.nk\" ({dir}/pipe.nk is a FIFO, not a "
     "regular file)\n",
     5},
    {"index model", LAYER + "    Index.Model=\"pipe.lua\"\n",
     "[ERROR]   file refused at line 6: Index.Model = \"pipe.lua\" ({dir}/pipe.lua is a FIFO, "
     "not a regular file)\n",
     5},
    {"spectrum file", LAYER + "[Light]\n    Light.Source=\"pipe.txt\"\n",
     "[ERROR]   file refused at line 7: Light.Source = \"pipe.txt\" ({dir}/pipe.txt is a FIFO, "
     "not a regular file)\n",
     6},
};

// Same shape as InputRefusedValue, kept as its own fixture so the FIFO cases run with the setup in
// IsNamedAsNoRegularFile.
class InputFifoSideFile : public testing::TestWithParam<Refusal> {};

// A case's name as a test name: its letters and digits.
std::string refusalName(const testing::TestParamInfo<Refusal>& info)
{
    // Builds the gtest name from the case name by keeping only letters and digits. "key given
    // twice" becomes "keygiventwice" and "trap count outside 0..5" becomes "trapcountoutside05".
    // Two cases whose names differ only in dropped characters would end up with the same test
    // name.
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c) {
        // The cast to unsigned char keeps std::isalnum defined for bytes above 127, which a plain
        // char may hold as negative values.
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += *c;
        }
    }
    return name;
}

}  // namespace

TEST_P(InputRefusedValue, NamesLineKeyTextAndWhatIsAccepted)
{
    const Refusal& refusal = GetParam();
    // Each case gets its own scratch folder, so no file from one case reaches another and {dir}
    // stands for a folder that belongs to this case alone.
    TempFolder scratch;
    DeviceRun run;
    // The device file deviceFile makes from body in the scratch folder must be refused: load
    // returns false.
    EXPECT_FALSE(run.load(deviceFile(scratch, refusal.body)));
    // The message is compared whole, so any change in wording, spacing or number format breaks the
    // case. Its {dir} marks are filled in with this case's folder first.
    EXPECT_EQ(run.message(), withFolder(refusal.message, scratch));
    // The line the run reports is 0-based, one less than the line the message names.
    EXPECT_EQ(run.line, refusal.line);
}

// "Values" is the prefix gtest puts before the generated names, as in
// Values/InputRefusedValue.NamesLineKeyTextAndWhatIsAccepted/keygiventwice.
INSTANTIATE_TEST_SUITE_P(Values, InputRefusedValue, testing::ValuesIn(REFUSALS), refusalName);

TEST_P(InputFifoSideFile, IsNamedAsNoRegularFile)
{
    const Refusal& refusal = GetParam();
    TempFolder scratch;
    // All three FIFOs are made for every case, whichever one its body names. pipe.txt serves the
    // mesh, guess, bias and spectrum cases, pipe.nk the index file and pipe.lua the index model.
    // ASSERT stops the case if mkfifo fails, because the expected message names a FIFO that would
    // then not exist. Mode 0600 gives only the owner read and write.
    ASSERT_EQ(::mkfifo(scratch.file("pipe.txt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(scratch.file("pipe.nk").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(scratch.file("pipe.lua").c_str(), 0600), 0);
    DeviceRun run;
    // A FIFO opened for reading waits for a writer. A load that returns here, with false, has
    // therefore turned the file down by its type rather than by reading it.
    EXPECT_FALSE(run.load(deviceFile(scratch, refusal.body)));
    EXPECT_EQ(run.message(), withFolder(refusal.message, scratch));
    EXPECT_EQ(run.line, refusal.line);
}

// Same check as the REFUSALS suite, under the prefix "Files" and with names built the same way by
// refusalName.
INSTANTIATE_TEST_SUITE_P(Files, InputFifoSideFile, testing::ValuesIn(FIFO_REFUSALS), refusalName);

TEST(InputRefusedValue, AnUnknownMaterialNamesItsLineAndTheKnownNames)
{
    TempFolder scratch;
    DeviceRun run;
    EXPECT_FALSE(run.load(deviceFile(scratch, "[Layer1]\n    Thickness=1\n    Material=\"GaAz\"\n"
                                              "    Dopant.N=1e16\n")));
    const std::string message = run.message();
    // rfind with a start of 0 checks only whether message begins with the text: it returns 0 on a
    // match and npos otherwise. Only the head of the known list, Si then Ge, is fixed, so
    // materials can be added after them without breaking the case.
    EXPECT_EQ(message.rfind("[ERROR]   unknown material at line 4: Material = \"GaAz\" (known: Si, "
                            "Ge, ",
                            0),
              0u)
        << message;
    // GaAs, one letter away from the misspelt GaAz, must appear somewhere among the known names.
    EXPECT_NE(message.find("GaAs"), std::string::npos) << message;
    // The 0-based line of the Material key, not that of the layer header.
    EXPECT_EQ(run.line, 3);
}

namespace {

// A bias sweep for the light that needs one (lines 6 to 9 after LAYER).
const std::string SWEEP =
    "[Voltage]\n    Voltage.Start=0\n    Voltage.End=0.5\n    Voltage.Step=0.1\n";

// A device file the reader must load, holding a value the run changes or leaves unused, and the
// warning that must say so.
struct Change {
    const char* name;
    std::string body;
    // The warning is searched for with find, so an entry may hold only the start of a line, as the
    // p-type lifetime and small Urbach energy cases do. An entry that ends in a newline must match
    // all the way to the end of its line.
    const char* warning;  // one whole line of the log
};

// The numbers behind the warnings: a step fitted to 5000 points over -0.2 to 0.9 V is 1.1 / 4999 =
// 0.000220044 V. Dopant.E is capped at 1.12 / 2 = 0.56 eV. The n-type lifetime is 1e-7 / 1.001 x
// 2801 = 0.00027982 s, and the p-type one 1e-7 / 1.01 x 105 = 1.0396e-05 s. Phi = 1.42 lies 1.42 -
// 1.12 = 0.3 eV beyond the gap. The device name keeps its first 31 characters, a trailing space
// among them.
const Change CHANGES[] = {
    {"mesh points above the layer's limit", LAYER + "    Mesh.Points=10000\n",
     "[WARNING] at line 6: Mesh.Points = \"10000\" changed to 5000 (accepted: from 5 to 5000 "
     "points)\n"},
    {"mesh points below the layer's limit", LAYER + "    Mesh.Points=2\n",
     "[WARNING] at line 6: Mesh.Points = \"2\" changed to 5 (accepted: from 5 to 5000 "
     "points)\n"},
    {"device points clamped", LAYER + "[Numeric]\n    Numeric.Points=30000\n",
     "[WARNING] at line 7: Numeric.Points = \"30000\" changed to 20000 (accepted: from 50 to "
     "20000 points)\n"},
    {"voltage step fitted to the point cap",
     LAYER + "[Voltage]\n    Voltage.Start=-0.2\n    Voltage.End=0.9\n    Voltage.Step=0.0001\n",
     "[WARNING] at line 9: Voltage.Step = \"0.0001\" changed to 0.000220044 (a sweep has at most "
     "5000 points)\n"},
    {"partial sweep", LAYER + "[Voltage]\n    Voltage.Start=0\n    Voltage.End=0.5\n",
     "[WARNING] at line 7: Voltage.Start = \"0\" is not used (a bias sweep needs all of "
     "Voltage.Start, Voltage.End and Voltage.Step)\n"},
    {"velocity on an ohmic anode", LAYER + "[Anode]\n    Anode.Type=\"Ohmic\"\n    Anode.Rn=1e4\n",
     "[WARNING] at line 8: Anode.Rn = \"1e4\" is not used (an ohmic contact recombines without "
     "limit; surface recombination velocities apply to a Schottky contact)\n"},
    {"velocity on a cathode of no kind", LAYER + "[Cathode]\n    Rp=100\n",
     "[WARNING] at line 7: Cathode.Rp = \"100\" is not used (an ohmic contact recombines without "
     "limit; surface recombination velocities apply to a Schottky contact)\n"},
    // The minority lifetime the dopant level gives, (1e-7 / (1 + 1e16/1e19))
    // (1 + 2.8e19/1e16) for the holes of 1e16 n-type silicon, and (1e-7 /
    // (1 + 1e17/1e19)) (1 + 1.04e19/1e17) for the electrons of 1e17 p-type.
    {"own lifetime of a doped layer", LAYER + "    Taun=1e-9\n",
     "[WARNING] at line 6: Taun = \"1e-9\" is not used (a doped layer recombines through its "
     "dopant level, at the level's energy: its hole lifetime is Dopant.Taup (1 + n1/n), n1 = NC "
     "exp(-E/kT) / F: 0.00027982 s here; for a bulk lifetime give a trap at the intrinsic level "
     "(Trap1.E=0 with Trap1.Taun and Trap1.Taup) and leave the dopant level out with "
     "Dopant.Taun=1000 and Dopant.Taup=1000)\n"},
    {"own lifetime of a p-type layer",
     "[Layer1]\n    Thickness=1\n    Dopant.Type=\"P\"\n    Dopant.N=1e17\n    Taup=1e-9\n",
     "[WARNING] at line 6: Taup = \"1e-9\" is not used (a doped layer recombines through its "
     "dopant level, at the level's energy: its electron lifetime is Dopant.Taun (1 + p1/p), p1 = "
     "NV exp(-E/kT) / F: 1.0396e-05 s here;"},
    {"trap too thin to count",
     LAYER + "    Trap1.Type=\"D\"\n    Trap1.N=1e5\n    Trap1.Nr=1e19\n    Trap1.E=0.2\n"
             "    Trap1.Taun=1e-9\n    Trap1.Taup=1e-9\n",
     "[WARNING] at line 7: Trap1.N = \"1e5\" is not used (a trap below 1e6 1/cm3 takes no part "
     "in the run)\n"},
    {"trap of the same values as another",
     LAYER + "    Trap1.Type=\"A\"\n    Trap1.N=1e12\n    Trap1.Nr=1e19\n    Trap1.E=0\n"
             "    Trap1.Taun=1e-9\n    Trap1.Taup=1e-9\n    Trap2.Type=\"D\"\n    Trap2.N=1e12\n"
             "    Trap2.Nr=1e19\n    Trap2.E=0\n    Trap2.Taun=1e-9\n    Trap2.Taup=1e-9\n",
     "[WARNING] at line 12: Trap2.Type = \"D\" is not used (Trap1 has the same N, Nr, E, Taun and "
     "Taup, and a layer takes such a trap once, whatever its kind: give the two another value, "
     "such as N)\n"},
    // Band tails below their least energy or density are refused whole:
    // asked for, one tail alone switches both off; not asked for, the
    // values are not kept either.
    {"one Urbach tail",
     LAYER + "    Urbach.Enable=\"Yes\"\n    Urbach.EA=0.03\n    Urbach.GA=1e20\n"
             "    Urbach.GD=0\n",
     "[WARNING] at line 9: Urbach.GD = \"0\" switches both Urbach tails off (Urbach.ED x "
     "Urbach.GD / 2 below 1e+06 1/cm3: the layer keeps its material's tail values, Urbach.EA of "
     "the absorption edge among them; for the other tail alone, give this one a density too "
     "small to matter, such as Urbach.ED=0.01, Urbach.GD=1e9, Urbach.TaunD=1000 and "
     "Urbach.TaupD=1000)\n"},
    {"Urbach tail energy too small",
     "[Layer1]\n    Material=\"a-Si\"\n    Thickness=1\n    Dopant.N=1e16\n    Urbach.EA=0.0005\n",
     "[WARNING] at line 6: Urbach.EA = \"0.0005\" switches both Urbach tails off (Urbach.EA below "
     "0.001 eV:"},
    {"Urbach values kept from no tail", LAYER + "    Urbach.EA=0\n",
     "[WARNING] at line 6: Urbach.EA = \"0\" is not used (Urbach.EA below 0.001 eV: the layer "
     "keeps its material's tail values, Urbach.EA of the absorption edge among them)\n"},
    {"lattice structure that is no known word", LAYER + "    Lattice.Type=\"Wurzite\"\n",
     "[WARNING] at line 6: Lattice.Type = \"Wurzite\" changed to 0 (no polarisation charges: "
     "only Wurtzite is a polar structure)\n"},
    {"model that is no script", LAYER + "    Mobility.Model=\"caughey\"\n",
     "[WARNING] at line 6: Mobility.Model = \"caughey\" is not used (a model is a Lua script, a "
     "file name ending in .lua)\n"},
    {"dopant keys beside a doping model",
     "[Layer1]\n    Thickness=1\n    Dopant.Model=\"doping.lua\"\n    Dopant.N=1e17\n",
     "[WARNING] at line 5: Dopant.N = \"1e17\" is not used (Dopant.Model sets the doping)\n"},
    {"trap keys beside a trap model",
     LAYER + "    Trap.Model=\"traps.lua\"\n    Trap.Count=1\n    Trap1.N=1e15\n",
     "[WARNING] at line 8: Trap1.N = \"1e15\" is not used (Trap.Model sets the traps)\n"},
    {"wavelength beside a start",
     LAYER + "[Voltage]\n    Voltage.Start=0\n    Voltage.End=0.5\n    Voltage.Step=0.1\n"
             "[Light]\n    Light.Source=\"AM1.5\"\n    Light.Start=0.4\n    Light.Wavelength=0.5\n",
     "[WARNING] at line 13: Light.Wavelength = \"0.5\" is not used (Light.Start gives the "
     "wavelength)\n"},
    // Values the run caps or cuts are said, never changed silently.
    {"dopant energy above half the bandgap", LAYER + "    Dopant.E=0.7\n",
     "[WARNING] at line 6: Dopant.E = \"0.7\" changed to 0.56 (a level lies at most half the "
     "bandgap of Layer1, 1.12 eV, from its band edge)\n"},
    {"trap energy above half the bandgap",
     LAYER + "    Trap1.Type=\"A\"\n    Trap1.N=1e15\n    Trap1.Nr=1e19\n    Trap1.E=0.9\n"
             "    Trap1.Taun=1e-9\n    Trap1.Taup=1e-9\n",
     "[WARNING] at line 9: Trap1.E = \"0.9\" changed to 0.56 (a level lies at most half the "
     "bandgap of Layer1, 1.12 eV, from the intrinsic level)\n"},
    {"degeneracy factor that is no whole number", LAYER + "    Dopant.F=1.5\n",
     "[WARNING] at line 6: Dopant.F = \"1.5\" changed to 2 (a degeneracy factor is a whole "
     "number)\n"},
    {"device name over 31 characters",
     "[Device]\n    Name=\"A name of more than thirty-one characters\"\n" + LAYER,
     "[WARNING] at line 3: Name = \"A name of more than thirty-one characters\" changed to \"A "
     "name of more than thirty-one \" (a name holds at most 31 characters)\n"},
    {"flux of a quantum-efficiency sweep below its range",
     LAYER + "[Light]\n    Light.Source=\"EQE\"\n    Light.Start=0.4\n    Light.End=0.8\n"
             "    Light.Step=0.02\n    Light.Flux=1e14\n",
     "[WARNING] at line 11: Light.Flux = \"1e14\" changed to 1e+15 (a quantum-efficiency sweep "
     "takes a flux from 1e+15 to 1e+22 1/cm2/s)\n"},
    // Light the file asks for and the run does not give: the key at fault,
    // its line and the rule, whatever the no-warnings switch says.
    {"monochromatic light out of range",
     LAYER + "[Light]\n    Light.Source=\"Mono\"\n    Light.Wavelength=0.05\n    Light.Flux=1e17\n",
     "[WARNING] at line 8: Light.Wavelength = \"0.05\" gives no light (accepted: from 0.1 to 10 "
     "um; light parameters out of range turn the light off): the run has no light\n"},
    {"flux above its range",
     LAYER + SWEEP + "[Light]\n    Light.Wavelength=0.6\n    Light.Flux=1e29\n",
     "[WARNING] at line 12: Light.Flux = \"1e29\" gives no light (accepted: from 0 to 1e+28 "
     "1/cm2/s; light parameters out of range turn the light off): the run has no light\n"},
    {"flux above its range under AM1.5",
     LAYER + SWEEP + "[Light]\n    Light.Source=\"AM1.5\"\n    Light.Flux=1e29\n",
     "[WARNING] at line 12: Light.Flux = \"1e29\" gives no light (accepted: from 0 to 1e+28 "
     "1/cm2/s; light parameters out of range turn the light off): the run has no light\n"},
    {"end below the wavelength",
     LAYER + SWEEP +
         "[Light]\n    Light.Source=\"AM1.5\"\n    Light.Start=0.6\n    Light.End=0.5\n",
     "[WARNING] at line 13: Light.End = \"0.5\" gives no light (accepted: at least the "
     "wavelength, 0.6 um; light parameters out of range turn the light off): the run has no "
     "light\n"},
    {"flux below the floor",
     LAYER + SWEEP + "[Light]\n    Light.Wavelength=0.6\n    Light.Flux=100\n",
     "[WARNING] at line 12: Light.Flux = \"100\" gives no light (a photon flux below 1000 1/cm2/s "
     "counts as no light): the run has no light\n"},
    {"zero flux of a named source",
     LAYER + SWEEP +
         "[Light]\n    Light.Source=\"Mono\"\n    Light.Wavelength=0.6\n    Light.Flux=0\n",
     "[WARNING] at line 13: Light.Flux = \"0\" gives no light (a photon flux below 1000 1/cm2/s "
     "counts as no light): the run has no light\n"},
    // End and Step are a pair: one alone beside a single wavelength gives way
    // to the defaults, and is said so.
    {"end alone beside a single wavelength",
     LAYER + SWEEP +
         "[Light]\n    Light.Source=\"Mono\"\n    Light.Wavelength=0.6\n    Light.Flux=1e17\n"
         "    Light.End=0.5\n",
     "[WARNING] at line 14: Light.End = \"0.5\" is not used (without Light.Step the light's band "
     "ends at the wavelength + 0.1 um, with a step of 0.01 um)\n"},
    {"step alone beside a single wavelength",
     LAYER + SWEEP +
         "[Light]\n    Light.Source=\"Mono\"\n    Light.Wavelength=0.6\n    Light.Flux=1e17\n"
         "    Light.Step=0.5\n",
     "[WARNING] at line 14: Light.Step = \"0.5\" is not used (without Light.End the light's band "
     "ends at the wavelength + 0.1 um, with a step of 0.01 um)\n"},
    {"flux without a wavelength", LAYER + SWEEP + "[Light]\n    Light.Flux=1e17\n",
     "[WARNING] at line 11: Light.Flux = \"1e17\" gives no light (monochromatic light needs both "
     "Light.Wavelength and Light.Flux, or Light.Source): the run has no light\n"},
    {"wavelength without a flux", LAYER + SWEEP + "[Light]\n    Light.Wavelength=0.6\n",
     "[WARNING] at line 11: Light.Wavelength = \"0.6\" gives no light (monochromatic light needs "
     "both Light.Wavelength and Light.Flux, or Light.Source): the run has no light\n"},
    // Layer keys a material does not use.
    {"composition of a material that is no alloy", LAYER + "    Composition.x=0.3\n",
     "[WARNING] at line 6: Composition.x = \"0.3\" is not used (Si is no alloy: composition and "
     "bowing weight the two end members of an alloy (AlGaAs, InGaAs, InGaP, AlGaN, InGaN, "
     "SiGe))\n"},
    {"bowing of a material that is no alloy", LAYER + "    Affinity.Bowing=0.2\n",
     "[WARNING] at line 6: Affinity.Bowing = \"0.2\" is not used (Si is no alloy: composition "
     "and bowing weight the two end members of an alloy (AlGaAs, InGaAs, InGaP, AlGaN, InGaN, "
     "SiGe))\n"},
    // Barriers the contact does not take.
    {"barrier below the threshold", LAYER + "[Anode]\n    Anode.Phi=0.0086\n",
     "[WARNING] at line 7: Anode.Phi = \"0.0086\" changed to 0 (a barrier below 0.008617333262 eV, "
     "kT at 100 K, is no barrier: the contact is ohmic)\n"},
    {"cathode barrier below the threshold",
     LAYER + "[Cathode]\n    Cathode.Type=\"Schottky\"\n    Cathode.Phi=0.00861\n",
     "[WARNING] at line 8: Cathode.Phi = \"0.00861\" changed to 0 (a barrier below 0.008617333262 "
     "eV, kT at 100 K, is no barrier: the contact is ohmic)\n"},
    {"Schottky contact of no barrier",
     LAYER + "[Anode]\n    Anode.Type=\"Schottky\"\n    Anode.Phi=0\n",
     "[WARNING] at line 7: Anode.Type = \"Schottky\" changed to Ohmic (Anode.Phi = 0 at line 8: a "
     "barrier below 0.008617333262 eV, kT at 100 K, is no barrier: the contact is ohmic)\n"},
    {"barrier of an ohmic anode", LAYER + "[Anode]\n    Anode.Type=\"Ohmic\"\n    Anode.Phi=0.5\n",
     "[WARNING] at line 8: Anode.Phi = \"0.5\" is not used (Anode.Type = \"Ohmic\" at line 7: an "
     "ohmic contact has no barrier)\n"},
    {"barrier of a cathode called ohmic",
     LAYER + "[Cathode]\n    Cathode.Type=\"Ohmic\"\n    Cathode.Phi=0.5\n",
     "[WARNING] at line 7: Cathode.Type = \"Ohmic\" changed to Schottky (Cathode.Phi = 0.5 eV at "
     "line 8 is a barrier: a barrier of at least 0.008617333262 eV always makes the "
     "cathode Schottky)\n"},
    // At the threshold as the warnings once wrote it, six digits, whose
    // value lies below it: said with the digits that tell the two apart.
    {"barrier at six digits of the threshold", LAYER + "[Cathode]\n    Cathode.Phi=0.00861733\n",
     "[WARNING] at line 7: Cathode.Phi = \"0.00861733\" changed to 0 (a barrier below "
     "0.008617333262 eV, kT at 100 K, is no barrier: the contact is ohmic)\n"},
    {"barrier just above the threshold",
     LAYER + "[Cathode]\n    Cathode.Type=\"Ohmic\"\n    Cathode.Phi=0.008617334\n",
     "[WARNING] at line 7: Cathode.Type = \"Ohmic\" changed to Schottky (Cathode.Phi = "
     "0.008617334 eV at line 8 is a barrier: a barrier of at least 0.008617333262 eV always makes "
     "the cathode Schottky)\n"},
    // A barrier so far beyond the gap that the holes at the contact pass
    // 1e24 1/cm3: p0 = NV exp((Phi - Eg)/kT) of silicon (NV = 1.04e19 at
    // 300 K, scaled by (T/300)^1.5), kT = 0.025851999786 eV x T/300.
    {"barrier beyond the gap", LAYER + "[Anode]\n    Anode.Type=\"Schottky\"\n    Anode.Phi=1.42\n",
     "[WARNING] at line 8: Anode.Phi = \"1.42\" lies 0.3 eV beyond the 1.12 eV bandgap of Layer1: "
     "the contact holds p0 = NV exp((Phi - Eg)/kT) = 1.13976e+24 holes per cm3, more than the "
     "1e+24 1/cm3 a run takes as physical (a Phi of at most 1.41662 eV stays below it)\n"},
    {"cathode barrier beyond the gap at 400 K",
     LAYER + "[Device]\n    Temperature=400\n[Cathode]\n    Cathode.Phi=1.6\n",
     "[WARNING] at line 9: Cathode.Phi = \"1.6\" lies 0.48 eV beyond the 1.12 eV bandgap of "
     "Layer1: the contact holds p0 = NV exp((Phi - Eg)/kT) = 1.78721e+25 holes per cm3, more than "
     "the 1e+24 1/cm3 a run takes as physical (a Phi of at most 1.50062 eV stays below it)\n"},
    {"tunnelling at an ohmic contact", LAYER + "[Anode]\n    Anode.Tunnel=\"Yes\"\n",
     "[WARNING] at line 7: Anode.Tunnel = \"Yes\" is not used (an ohmic contact has no barrier "
     "to tunnel through)\n"},
    {"tunnelling said for what it is",
     LAYER + "[Cathode]\n    Cathode.Phi=0.6\n    Cathode.Tunnel=\"Yes\"\n",
     "[INFO]    Cathode.Tunnel at line 8: the cathode's electron flux Rn (n - n0) gains the term "
     "exp(-K/a) Rn (n - n0), a WKB transmission through a triangular barrier at the field of the "
     "first mesh step; it never exceeds the thermionic flux and is no model of field emission "
     "through a thin barrier\n"},
};

// Runs IsWarnedEvenWithWarningsOff once for each CHANGES entry.
class InputChangedValue : public testing::TestWithParam<Change> {};

}  // namespace

// Warnings switched off (as the editor runs the engine) still show what the
// run changed: the run would otherwise not be the one the file describes.
TEST_P(InputChangedValue, IsWarnedEvenWithWarningsOff)
{
    const Change& change = GetParam();
    TempFolder scratch;
    // The model scripts some cases name, which the reader checks are there.
    for (const char* name : {"doping.lua", "traps.lua"}) {
        writeText(scratch.file(name), "-- a model script the reader finds\n");
    }
    // The log goes to a file in the scratch folder, so the whole text the run wrote can be read
    // back after load.
    const std::string log = scratch.file("log.txt");
    DeviceRun run(0, log);
    // nowarn is set before load. Each expected warning must reach the log all the same.
    run.sigma.nowarn = true;
    // Every change must still load. A case whose value is refused fails here, with the refusal
    // printed.
    ASSERT_TRUE(run.load(deviceFile(scratch, change.body))) << run.message();
    const std::string text = readText(log);
    // The expected warning may stand anywhere in the log, among other lines.
    EXPECT_NE(text.find(change.warning), std::string::npos) << text;
    // A warning, however many are written, leaves the error count at 0.
    EXPECT_EQ(run.sigma.err, 0);
}

// The same naming as refusalName, written again as a lambda because refusalName takes only a
// Refusal's parameter info.
INSTANTIATE_TEST_SUITE_P(Values, InputChangedValue, testing::ValuesIn(CHANGES),
                         [](const testing::TestParamInfo<Change>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) {
                                     name += *c;
                                 }
                             }
                             return name;
                         });

// A lattice word keeps its meaning: Wurtzite (any case) is polar, any
// other word is not, whatever the material's own structure.
TEST(InputChangedValue, LatticeWordsGiveTheTypeTheyName)
{
    // Each case names a material, a Lattice.Type word or none, and the value getLatticeType must
    // give: 0x20 where the word is "wurtzite", or where GaN is given with no word, and 0 for the
    // rest. The misspelt "Wurzite" on GaN gives 0, like any other word that is not Wurtzite.
    const struct {
        const char* material;
        const char* word;
        int type;
    } cases[] = {{"Si", "wurtzite", 0x20},
                 {"GaN", "Zincblende", 0},
                 {"GaN", "Wurzite", 0},
                 {"GaN", nullptr, 0x20},
                 {"Si", nullptr, 0}};
    for (const auto& c : cases) {
        // A fresh folder and run for each case, so no layer from one case carries into the next.
        TempFolder scratch;
        DeviceRun run;
        std::string body = "[Layer1]\n    Material=\"" + std::string(c.material) +
                           "\"\n    Thickness=1\n    Dopant.Type=\"N\"\n    Dopant.N=1e16\n";
        // A null word leaves Lattice.Type out, so only the material decides: GaN gives 0x20 and Si
        // gives 0.
        if (c.word != nullptr) {
            body += "    Lattice.Type=\"" + std::string(c.word) + "\"\n";
        }
        ASSERT_TRUE(run.load(deviceFile(scratch, body))) << run.message();
        // The failure text names the material and the word, with "-" when no word was given.
        EXPECT_EQ(run.layer(0)->getLatticeType(), c.type)
            << c.material << " " << (c.word ? c.word : "-");
    }
}

namespace {

// How an integer key written in any number form is used.
struct CountCase {
    const char* line;     // in [Layer1], or in [Numeric] for Numeric.Points
    long used;            // the layer's points, or the device's total
    // When a warning is given, it must also be the only line in the log.
    const char* warning;  // the one warning line expected (or a part of it), null for none
};

const CountCase COUNTS[] = {
    {"Mesh.Points=100000", 5000,
     "[WARNING] at line 6: Mesh.Points = \"100000\" changed to 5000 (accepted: from 5 to 5000 "
     "points)\n"},
    {"Mesh.Points=1e5", 5000,
     "[WARNING] at line 6: Mesh.Points = \"1e5\" changed to 5000 (accepted: from 5 to 5000 "
     "points)\n"},
    {"Mesh.Points=1e6", 5000, "Mesh.Points = \"1e6\" changed to 5000 ("},
    {"Mesh.Points=1e300", 5000, "Mesh.Points = \"1e300\" changed to 5000 ("},
    {"Mesh.Points=100000.0", 5000, "Mesh.Points = \"100000.0\" changed to 5000 ("},
    {"Mesh.Points=2e3", 2000, nullptr},
    {"Mesh.Points=400.0", 400, nullptr},
    {"Mesh.Points=1e1 * 40", 400, nullptr},
    {"Mesh.Points=12.5", 13,
     "[WARNING] at line 6: Mesh.Points = \"12.5\" changed to 13 (a count is a whole number; "
     "accepted: from 5 to 5000 points)\n"},
    {"Mesh.Points=-1e9", 5, "Mesh.Points = \"-1e9\" changed to 5 ("},
    {"Numeric.Points=100000", 20000,
     "[WARNING] at line 7: Numeric.Points = \"100000\" changed to 20000 (accepted: from 50 to "
     "20000 points)\n"},
    {"Numeric.Points=1.5e4", 15000, nullptr},
};

}  // namespace

// A count is read as the number it evaluates to: 1e5 is a hundred thousand,
// not the 1 before its exponent. Only a value the run changes is warned.
TEST(InputChangedValue, CountsAreReadInEveryNumberForm)
{
    for (const CountCase& c : COUNTS) {
        // A fresh folder, log and run for each case, so the log holds only what this load wrote.
        TempFolder scratch;
        const std::string log = scratch.file("log.txt");
        DeviceRun run(0, log);
        // rfind with a start of 0 is a starts-with test. A line beginning "Numeric." goes into a
        // [Numeric] section; any other line continues LAYER's Layer1.
        const bool numeric = std::string(c.line).rfind("Numeric.", 0) == 0;
        // The key line is indented like the keys around it. "Numeric.Points=1.5e4" yields LAYER +
        // "[Numeric]\n    Numeric.Points=1.5e4\n".
        const std::string body = LAYER + (numeric ? "[Numeric]\n    " : "    ") + c.line + "\n";
        ASSERT_TRUE(run.load(deviceFile(scratch, body))) << c.line << ": " << run.message();
        // The value used is read back from where the run keeps it: the device total from
        // param.points, the layer's count from the first layer.
        const long used = numeric ? run.param.points : run.layer(0)->getMeshPoints();
        // Comparing the value used, not only the log, catches a count read as the digit before its
        // exponent, such as 1 for 1e5.
        EXPECT_EQ(used, c.used) << c.line;
        const std::string text = readText(log);
        // A value inside its range must leave the log without any warning line.
        if (c.warning == nullptr) {
            EXPECT_EQ(text.find("[WARNING]"), std::string::npos) << c.line << "\n" << text;
            continue;
        }
        EXPECT_NE(text.find(c.warning), std::string::npos) << c.line << "\n" << text;
        // One decision, said once.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.line << "\n" << text;
    }
}

// A step too small for a sweep is refused once: no warning that it was
// widened comes before the refusal.
TEST(InputRefusedValue, ATooSmallVoltageStepIsOneDecision)
{
    TempFolder scratch;
    const std::string log = scratch.file("log.txt");
    DeviceRun run(0, log);
    EXPECT_FALSE(
        run.load(deviceFile(scratch, LAYER + "[Voltage]\n    Voltage.Start=0\n    Voltage.End=0.4\n"
                                             "    Voltage.Step=0.00001\n")));
    const std::string text = readText(log);
    // No warning may come before the refusal, not even one about widening the step.
    EXPECT_EQ(text.find("[WARNING]"), std::string::npos) << text;
    EXPECT_NE(text.find("[ERROR]   invalid value at line 9: Voltage.Step"), std::string::npos)
        << text;
}

TEST(InputChangedValue, ClampedValuesAreTheOnesUsed)
{
    TempFolder scratch;
    DeviceRun run;
    // 20000 lies above the accepted range of Mesh.Points, yet load succeeds, because clamping is a
    // warning and not a refusal.
    ASSERT_TRUE(run.load(deviceFile(scratch, LAYER + "    Mesh.Points=20000\n"))) << run.message();
    // Comparing against ekLayer::MESH_POINTS_MAX ties the case to the constant the count is
    // clamped to, not to a number written here.
    EXPECT_EQ(run.layer(0)->getMeshPoints(), ekLayer::MESH_POINTS_MAX);
}

// Files named in a device file lie beside it, wherever the run starts.
TEST(InputPaths, RelativeNamesAreTakenFromTheDeviceFilesFolder)
{
    TempFolder scratch;
    // create_directories makes cell and cell/models in one call. Each file below is written beside
    // the device file, so each can only be found if its relative name is resolved from cell.
    std::filesystem::create_directories(scratch.file("cell/models"));
    writeText(scratch.file("cell/mesh.txt"), "0\n1\n");
    writeText(scratch.file("cell/guess.txt"), "0\t0\t0\n");
    // models/mu.lua sits one folder down, which checks that a relative name keeps its subfolder
    // when it is resolved.
    writeText(scratch.file("cell/models/mu.lua"), "function kov_mobility() return 1, 1 end\n");
    // The third argument places the device file at cell/device.kovra inside the scratch folder.
    // Its folder is therefore cell, not the scratch folder and not the process's working folder.
    const std::string device = deviceFile(
        scratch,
        "[Layer1]\n    Thickness=1\n    Dopant.N=1e16\n    Mobility.Model=\"models/mu.lua\"\n"
        "[Numeric]\n    Numeric.Mesh=\"mesh.txt\"\n    Numeric.Guess=\"guess.txt\"\n"
        "[Command]\n    Command.OutDir=\"results\"\n",
        "cell/device.kovra");
    DeviceRun run;
    ASSERT_TRUE(run.load(device)) << run.message();
    // Each name the run keeps must be its relative name joined to cell. kov_toUtf8 turns the
    // stored wide names into narrow strings, to compare with what scratch.file gives.
    EXPECT_EQ(kov_toUtf8(run.simulator->getMeshFilename()), scratch.file("cell/mesh.txt"));
    EXPECT_EQ(kov_toUtf8(run.simulator->getInitialGuessFilename()), scratch.file("cell/guess.txt"));
    EXPECT_EQ(kov_toUtf8(run.layer(0)->getScript(ekLayer::MODEL_MOBILITY)),
              scratch.file("cell/models/mu.lua"));
    // Command.OutDir="results" follows the same rule as the input files and resolves to
    // cell/results.
    EXPECT_EQ(kov_toUtf8(run.param.outDir), scratch.file("cell/results"));
    // The output folder is made during load; cell/results did not exist before it.
    EXPECT_TRUE(std::filesystem::is_directory(scratch.file("cell/results")));
}

TEST(InputPaths, AnyNameBeforeTheExtensionIsAValidDeviceFile)
{
    TempFolder scratch;
    DeviceRun run;
    // A one-letter name before .kovra must load like any other. LAYER gives the single layer
    // counted below.
    ASSERT_TRUE(run.load(deviceFile(scratch, LAYER, "a.kovra"))) << run.message();
    EXPECT_EQ(run.device->getLayerCount(), 1);
}

// The contact line of a verbose load gives the recombination velocities in
// the unit the file gives them.
TEST(InputChangedValue, ContactVelocitiesArePrintedInCentimetresPerSecond)
{
    TempFolder scratch;
    const std::string log = scratch.file("log.txt");
    // The run is made with 0x11 where the quieter tests pass 0. Its log holds the contact line
    // checked below.
    DeviceRun run(0x11, log);
    // Only Anode.Rn is given; the Rp printed, 1e+07, is the value the anode has without the key.
    ASSERT_TRUE(run.load(deviceFile(scratch, LAYER + "[Anode]\n    Anode.Rn=1e5\n")))
        << run.message();
    const std::string text = readText(log);
    // 1e5 is printed as 100000, and both values carry cm/s, with three spaces before Rp.
    EXPECT_NE(text.find("Rn = 100000 cm/s   Rp = 1e+07 cm/s"), std::string::npos) << text;
    // find gives the first match. The first "m/s   " must lie one character after the first "cm/s
    // ", that is inside it, so no velocity printed in m/s comes earlier in the log.
    EXPECT_EQ(text.find("m/s   "), text.find("cm/s   ") + 1) << text;
}

// "None" or an empty name asks for no model and is no mistake.
TEST(InputChangedValue, NoModelIsNoWarning)
{
    TempFolder scratch;
    const std::string log = scratch.file("log.txt");
    DeviceRun run(0, log);
    // "None" for the mobility model and an empty name for the index model. Neither names a file,
    // so there is no script to look for and nothing to warn about.
    ASSERT_TRUE(run.load(
        deviceFile(scratch, LAYER + "    Mobility.Model=\"None\"\n    Index.Model=\"\"\n")))
        << run.message();
    // readText is called a second time only to print the log if the check fails.
    EXPECT_EQ(readText(log).find("[WARNING]"), std::string::npos) << readText(log);
    // isScript shows that "None" did not leave a mobility script set on the layer.
    EXPECT_FALSE(run.layer(0)->isScript(ekLayer::MODEL_MOBILITY));
}

// A file that is valid line by line loads without a single warning.
TEST(InputChangedValue, AValidFileIsLoadedWithoutWarning)
{
    TempFolder scratch;
    const std::string log = scratch.file("log.txt");
    DeviceRun run(0x11, log);
    // Mesh.Points=5000 and Numeric.Points=20000 sit at the top of their ranges, so the limits
    // themselves are accepted without a warning. The step of 0.01 V lies between 2.5852e-05 V and
    // 0.224 V, and "zincblende" is given in lower case.
    ASSERT_TRUE(run.load(deviceFile(
        scratch, LAYER +
                     "    Mesh.Points=5000\n    Dopant.Taun=1e-6\n    Lattice.Type=\"zincblende\"\n"
                     "[Voltage]\n    Voltage.Start=0\n    Voltage.End=0.5\n    Voltage.Step=0.01\n"
                     "[Numeric]\n    Numeric.Points=20000\n    Numeric.Method=\"Newton\"\n")))
        << run.message();
    EXPECT_EQ(readText(log).find("[WARNING]"), std::string::npos) << readText(log);
}

// A source word given without a key it needs is refused naming that key
// alone (and what the source takes), for every spelling of every source
// word and every key of the table the reader refuses by; a key's alias
// stands for it.
TEST(SourceNeeds, ARefusalNamesOnlyTheMissingKey)
{
    // A value for every key a source may need. values.at throws std::out_of_range for a key not
    // listed, which fails the test, so every key and alias in SOURCE_NEEDS must appear here.
    const std::map<std::wstring, std::string> values = {
        {L"Voltage.Start", "0"}, {L"Voltage.End", "0.2"},      {L"Voltage.Step", "0.1"},
        {L"Light.Start", "0.4"}, {L"Light.Wavelength", "0.4"}, {L"Light.End", "0.6"},
        {L"Light.Step", "0.1"},  {L"Light.Flux", "1e16"}};
    TempFolder scratch;
    // Each entry ties a source key and one word it takes to up to four needed keys, an alias for
    // each, and the text "what" that opens the refusal.
    for (const _ekSourceNeeds& needs : ekInput::SOURCE_NEEDS) {
        const std::wstring sourceKey = needs.sourceKey;
        // The part of the key before its first dot picks the section: "Voltage" gives the Voltage
        // section, and any other prefix gives Light.
        const std::string section =
            sourceKey.substr(0, sourceKey.find(L'.')) == L"Voltage" ? "Voltage" : "Light";
        std::vector<std::wstring> keys;
        // At most four keys are read, and reading stops at the first null, so an entry needing
        // fewer keys leaves its later slots null.
        for (int i = 0; i < 4 && needs.keys[i] != nullptr; ++i) {
            keys.emplace_back(needs.keys[i]);
        }
        // Every spelling of the word (EQE is a Sweep of the light).
        std::vector<std::string> spellings;
        // The key word table for the source key lists every spelling the reader accepts, with the
        // meaning each one stands for.
        const KovKeyWords* words =
            kov_findKeyWords(section == "Voltage" ? KovKeySection::VOLTAGE : KovKeySection::LIGHT,
                             sourceKey.c_str());
        // ASSERT ends the test if the source key has no table, since no spelling could then be
        // tried.
        ASSERT_NE(words, nullptr) << kov_toUtf8(sourceKey);
        for (const KovWord& word : words->words) {
            // Only spellings whose meaning equals the entry's word are kept.
            if (kov_toWide(word.meaning) == needs.word) {
                spellings.emplace_back(word.spelling);
            }
        }
        // An entry whose word no spelling stands for would test nothing, so it fails here.
        ASSERT_FALSE(spellings.empty()) << kov_toUtf8(needs.word);
        std::string takes;
        // Joins the keys the way the message lists them: for Light.Start, Light.End and Light.Step
        // it gives "Light.Start, Light.End and Light.Step"; two keys give "A and B"; one key gives
        // the key alone.
        for (size_t i = 0; i < keys.size(); ++i) {
            takes += (i == 0 ? "" : (i + 1 == keys.size() ? " and " : ", ")) + kov_toUtf8(keys[i]);
        }
        for (const std::string& spelling : spellings) {
            // Each pass leaves out the key at index left and writes all the others.
            for (size_t left = 0; left < keys.size(); ++left) {
                const std::string missing = kov_toUtf8(keys[left]);
                SCOPED_TRACE(kov_toUtf8(sourceKey) + "=" + spelling + " without " + missing);
                // The voltage sweep a light source may need, then the section.
                std::string body =
                    LAYER + (section == "Light" ? "[Voltage]\n    Voltage.Source=\"Sweep\"\n"
                                                  "    Voltage.Start=0\n    Voltage.End=0.2\n"
                                                  "    Voltage.Step=0.1\n"
                                                : "");
                body +=
                    "[" + section + "]\n    " + kov_toUtf8(sourceKey) + "=\"" + spelling + "\"\n";
                // The remaining keys take their valid values from the map, so the missing key is
                // the only fault in the body.
                for (size_t i = 0; i < keys.size(); ++i) {
                    if (i != left) {
                        body += "    " + kov_toUtf8(keys[i]) + "=" + values.at(keys[i]) + "\n";
                    }
                }
                // In [Voltage], the source key is the body's sixth line, after LAYER's four lines
                // and the header. In [Light], it is the eleventh, after five more sweep lines and
                // the header. Each is reported one line further, as 7 and 12.
                const int sourceLine = section == "Light" ? 12 : 7;
                DeviceRun run;
                EXPECT_FALSE(run.load(deviceFile(scratch, body)));
                // The whole message is built from the entry: its "what" text, the missing key, the
                // source key's line and spelling, then every key the word takes, as joined in
                // takes.
                EXPECT_EQ(run.message(), "[ERROR]   " + kov_toUtf8(needs.what) + " " + missing +
                                             " not specified at line " +
                                             std::to_string(sourceLine) + ": " +
                                             kov_toUtf8(sourceKey) + " = \"" + spelling +
                                             "\" needs " + missing + " (it takes " + takes + ")\n");
                // The line blamed is the source key's, not that of any key given after it.
                EXPECT_EQ(run.line, sourceLine - 1);
                // Given under its alias, the key is there.
                if (needs.aliases[left] != nullptr) {
                    DeviceRun aliased;
                    EXPECT_TRUE(aliased.load(
                        deviceFile(scratch, body + "    " + kov_toUtf8(needs.aliases[left]) + "=" +
                                                values.at(needs.aliases[left]) + "\n")))
                        << aliased.message();
                }
            }
        }
    }
}

// A uniform mesh that even its most points leave too coarse for the
// thinnest layer is refused while the file is read, at the key that chose
// it (the count when given, else the mesh word), with what would help.
TEST(InputRefusedValue, AUniformMeshTooCoarseEvenAtItsMostNamesItsKey)
{
    // A second layer 0.0005 um thick, far thinner than LAYER's.
    const std::string thin = "[Layer2]\n    Thickness=0.0005\n    Dopant.N=1e18\n";
    // Each case gives the [Numeric] lines, the 0-based line expected and the "key = value" text
    // the refusal must start with. With Numeric.Points given, the count on the body's tenth line
    // is blamed; without it, Numeric.Mesh on the ninth.
    const struct {
        const char* numeric;
        int line;  // 0-based
        const char* written;
    } cases[] = {
        {"    Numeric.Mesh=\"Uniform\"\n    Numeric.Points=100\n", 10, "Numeric.Points = \"100\""},
        {"    Numeric.Mesh=\"Uniform\"\n", 9, "Numeric.Mesh = \"Uniform\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numeric);
        // A fresh folder and run for each case.
        TempFolder scratch;
        DeviceRun run;
        EXPECT_FALSE(run.load(deviceFile(scratch, LAYER + thin + "[Numeric]\n" + c.numeric)));
        const std::string said = run.message();
        // The message must begin with this prefix, line number included; rfind at 0 tests only the
        // start.
        const std::string start = "[ERROR]   invalid value at line " + std::to_string(c.line + 1) +
                                  ": " + c.written + ": ";
        EXPECT_EQ(said.rfind(start, 0), 0u) << said;
        // The advice must name Numeric.Mesh="Layer" and the thin layer's 0.0005 um, not only the
        // key blamed.
        EXPECT_NE(said.find("Numeric.Mesh=\"Layer\""), std::string::npos) << said;
        EXPECT_NE(said.find("0.0005 um"), std::string::npos) << said;
        EXPECT_EQ(run.line, c.line);
    }
    // One the ladder can resolve is read as given: the run grows it.
    TempFolder scratch;
    DeviceRun run;
    // The same uniform word with a layer 0.02 um thick and only 50 points must load. The refusal
    // above therefore turns on how thin the layer is, not on the uniform word or the count alone.
    EXPECT_TRUE(run.load(deviceFile(
        scratch, LAYER + "[Layer2]\n    Thickness=0.02\n    Dopant.N=1e18\n" +
                     "[Numeric]\n    Numeric.Mesh=\"Uniform\"\n    Numeric.Points=50\n")))
        << run.message();
}
