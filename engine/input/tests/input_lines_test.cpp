// The reader's line rules: first line, header block, comments, directives,
// variables and values, sections and keys, and the messages of verbose
// loading.
#include "inputTestSupport.h"

using namespace inputtest;

namespace {

// Reads a key's value back from the input store after a load. A missing section or key gives the
// text "(absent)", so an absent key and an empty value compare differently in the checks below.
std::string valueOf(const DeviceRun& run, const wchar_t* section, const wchar_t* key)
{
    // Zero-filled and sized by the record's value size, so kov_toUtf8 always receives a terminated
    // buffer.
    wchar_t value[foRecord::VALUE_SIZE] = {};
    if (!run.input.getValue(section, key, value, nullptr)) {
        return "(absent)";
    }
    return kov_toUtf8(value);
}

// Looks the section up first and only then the record, so a missing section and a missing key both
// give "(absent)". A key that exists with no comment gives an empty string, which the Temperature
// check relies on.
std::string commentOf(const DeviceRun& run, const wchar_t* section, const wchar_t* key)
{
    const foSection* found = run.input.getSection(section);
    const foRecord* record = found != nullptr ? found->findRecord(key) : nullptr;
    return record != nullptr ? kov_toUtf8(record->getComment()) : "(absent)";
}

}  // namespace

TEST(LoadFirstLine, TrailingBlanksAreTrimmedButTheTextIsExact)
{
    TempFolder scratch;
    const std::string good = scratch.file("good.kovra");
    // Spaces and a tab after the exact header text are trimmed, so this first line is accepted and
    // the file loads.
    writeText(good, "# Kovra <SL>   \t\n" + LAYER);
    DeviceRun run;
    EXPECT_TRUE(run.load(good)) << run.message();

    // Each line differs from the header only in letter case, in inner spacing or by text after it.
    // None of that is trimmed, so each is refused and quoted back whole in the message.
    for (const char* first : {"# kovra <SL>", "#  Kovra <SL>", "# Kovra <SL> x"}) {
        writeText(good, std::string(first) + "\n" + LAYER);
        DeviceRun bad;
        EXPECT_FALSE(bad.load(good)) << first;
        EXPECT_EQ(bad.message(), "[ERROR]   invalid input file header at line 1: \"" +
                                     std::string(first) +
                                     "\" (the first line of a device file is exactly \"# Kovra "
                                     "<SL>\")\n")
            << first;
        EXPECT_EQ(bad.line, 0);
    }
}

TEST(LoadFirstLine, ByteOrderMarkAndWindowsLineEndsAreRead)
{
    DeviceRun run;
    ASSERT_TRUE(run.load(corpusPath("valid/crlf-bom.kovra"))) << run.message();
    // The Name value is compared as UTF-8 text from kov_toUtf8, so neither the byte order mark nor
    // a line-end byte may reach it.
    EXPECT_EQ(valueOf(run, L"Layer1", L"Name"), "caf\xc3\xa9");
    // A thickness of exactly 1.0 shows that a number on a Windows-ended line is read in full.
    EXPECT_DOUBLE_EQ(run.layer(0)->getThickness(), 1.0);
}

TEST(LoadHeaderBlock, CommentsAfterTheFirstLineBecomeTheDeviceHeader)
{
    TempFolder scratch;
    DeviceRun run;
    // Before the first section come a comment, a blank line and a semicolon comment. The last
    // comment comes only after LAYER's section.
    ASSERT_TRUE(run.load(
        deviceFile(scratch, "# first note\n\n; second note\n" + LAYER + "# a later comment\n")))
        << run.message();
    // The header keeps the first line, then each comment before the first section. The blank line
    // is dropped, the semicolon line gains a leading '#', and the comment after the layer is left
    // out.
    EXPECT_EQ(kov_toUtf8(run.device->getHeader()), "# Kovra <SL>\n# first note\n#; second note\n");
}

TEST(LoadComments, AttachToTheNextKeyUnlessABlankLineOrTheirOwnCommentIntervenes)
{
    TempFolder scratch;
    DeviceRun run;
    // Three cases: a comment directly above Name, a comment cut off from Temperature by a blank
    // line, and a comment above Polarization.Scale whose key also has a trailing comment.
    ASSERT_TRUE(run.load(deviceFile(scratch, "[Device]\n"
                                             "    # the name\n"
                                             "    Name=\"x\"\n"
                                             "    # not for the temperature\n"
                                             "\n"
                                             "    Temperature=300\n"
                                             "    # replaced\n"
                                             "    Polarization.Scale=0    # its own\n" +
                                                 LAYER)))
        << run.message();
    // A comment on its own line is stored with its '#' mark.
    EXPECT_EQ(commentOf(run, L"Device", L"Name"), "# the name");
    // Empty rather than "(absent)": the record exists, but the blank line kept the comment above
    // from attaching to it.
    EXPECT_EQ(commentOf(run, L"Device", L"Temperature"), "");
    // The trailing comment wins over the line above and is stored without its mark or the spaces
    // before it.
    EXPECT_EQ(commentOf(run, L"Device", L"Polarization.Scale"), "its own");
}

TEST(LoadComments, MarksInsideDoubleQuotesBelongToTheValue)
{
    TempFolder scratch;
    DeviceRun run;
    // The quoted value holds '#', ';' and '@'. After the closing quote, '; note' is taken as a
    // comment and is not part of the name.
    ASSERT_TRUE(run.load(deviceFile(scratch, "[Device]\n    Name=\"a#b;c@d\"   ; note\n" + LAYER)))
        << run.message();
    EXPECT_EQ(kov_toUtf8(run.device->getName()), "a#b;c@d");
}

TEST(LoadValues, AnAtSignOutsideQuotesEndsTheValue)
{
    TempFolder scratch;
    DeviceRun run;
    ASSERT_TRUE(run.load(deviceFile(scratch, "[Layer1]\n    Thickness = 2 @ 3\n"
                                             "    Dopant.Type=\"N\"\n    Dopant.N=1e16\n")))
        << run.message();
    // Thickness comes out as 2.0, so everything from the unquoted '@' onward is cut from the
    // expression before it is evaluated.
    EXPECT_DOUBLE_EQ(run.layer(0)->getThickness(), 2.0);
}

TEST(LoadDirectives, ClsInAnyCaseClearsTheConsole)
{
    TempFolder scratch;
    DeviceRun run;
    // Standard output is captured around the load alone, because the clear request is checked as a
    // line written there.
    testing::internal::CaptureStdout();
    // '@CLS' is written in capitals here, so the directive word is matched regardless of letter
    // case.
    const bool loaded = run.load(deviceFile(scratch, "@CLS\n" + LAYER));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(loaded) << run.message();
    EXPECT_NE(output.find("[COMM]LUA:cls()\n"), std::string::npos) << output;
}

TEST(LoadDirectives, AreIgnoredWherever)
{
    TempFolder scratch;
    DeviceRun run;
    // Lines starting with '@', '&', '?' and '>' load without error, both before the layer and
    // after it. '@echo off' is a directive other than CLS and is passed over.
    EXPECT_TRUE(run.load(deviceFile(scratch, "@echo off\n&x\n?y\n" + LAYER + ">z\n")))
        << run.message();
}

TEST(LoadVariables, ExpressionsAreEvaluatedAndQuotedTextIsNot)
{
    TempFolder scratch;
    DeviceRun run;
    // Traced: $t is 0.5, so Thickness=4*$t gives 2. $n takes 2e16 despite the spaces after '$' and
    // the text after ':'. $label keeps the quoted text 2*3 unevaluated. Taun=$t * 2e-6 gives 1e-6.
    // Label="1+1" stays text.
    ASSERT_TRUE(run.load(deviceFile(scratch, "$t = 0.5\n"
                                             "$  n = 2e16 : the doping\n"
                                             "$label = \"2*3\"\n"
                                             "[Device]\n    Name=$label\n"
                                             "[Layer1]\n    Thickness=4*$t\n"
                                             "    Dopant.Type=\"N\"\n    Dopant.N=$n\n"
                                             "    Label=\"1+1\"\n    Taun=$t * 2e-6\n")))
        << run.message();
    EXPECT_EQ(kov_toUtf8(run.device->getName()), "2*3");
    EXPECT_DOUBLE_EQ(run.layer(0)->getThickness(), 2.0);
    EXPECT_DOUBLE_EQ(run.layer(0)->getDopant()->getN(), 2e16);
    EXPECT_DOUBLE_EQ(run.layer(0)->getTaun(), 1e-6);
    EXPECT_EQ(valueOf(run, L"Layer1", L"Label"), "1+1");
    // Three variables are defined, t, n and label, in that order, so index 1 is n.
    ASSERT_EQ(run.device->getVariableCount(), 3);
    // The stored value is the evaluated number written as 2e+16, not the source text 2e16.
    EXPECT_EQ(kov_toUtf8(run.device->getVariableValue(1)), "2e+16");
}

TEST(LoadVariables, AChainOfReferencesIsEvaluatedInOrder)
{
    TempFolder scratch;
    std::string body = "$v0 = 1\n";
    // Forty definitions, each referring to the one before: $v0 is 1 and each next one adds 1, so
    // $v39 is 40.
    for (int i = 1; i < 40; ++i) {
        body += "$v" + std::to_string(i) + " = $v" + std::to_string(i - 1) + " + 1\n";
    }
    DeviceRun run;
    ASSERT_TRUE(run.load(deviceFile(scratch, body + "[Layer1]\n    Thickness=$v39 / 10\n"
                                                    "    Dopant.Type=\"N\"\n    Dopant.N=1e16\n")))
        << run.message();
    // Thickness=$v39 / 10 gives 40 / 10 = 4, which needs every reference in the chain to resolve
    // to an already evaluated value.
    EXPECT_DOUBLE_EQ(run.layer(0)->getThickness(), 4.0);
}

// Value words need no quotes; anything else that is no expression still
// fails as one.
TEST(LoadValues, UnquotedWordsAreTakenByKeysThatExpectWords)
{
    TempFolder scratch;
    DeviceRun run;
    // Material, the dopant and trap types, the light source and the numeric method are each given
    // as a bare word without quotes.
    ASSERT_TRUE(run.load(deviceFile(scratch, "[Layer1]\n    Material=GaAs\n    Thickness=1\n"
                                             "    Dopant.Type=Acceptor\n    Dopant.N=1e17\n"
                                             "    Trap1.Type=Donor\n    Trap1.N=1e15\n"
                                             "    Trap1.Nr=1e19\n    Trap1.E=0.3\n"
                                             "    Trap1.Taun=1e-9\n    Trap1.Taup=1e-9\n"
                                             "[Voltage]\n    Voltage.Start=0\n"
                                             "    Voltage.End=0.5\n    Voltage.Step=0.1\n"
                                             "[Light]\n    Light.Source=AM1.5\n"
                                             "[Numeric]\n    Numeric.Method=Gummel\n")))
        << run.message();
    EXPECT_EQ(kov_toUtf8(run.layer(0)->getMaterial()), "GaAs");
    EXPECT_EQ(run.layer(0)->getDopant()->getType(), ekLevel::TYPE_ACCEPTOR);
    EXPECT_EQ(run.layer(0)->getTrapCount(), 1);
    EXPECT_EQ(run.excitation->lightType, ekExcitation::LIGHT_AM15);
    EXPECT_EQ(run.param.method, nuParam::METHOD_GUMMEL);

    DeviceRun word;
    EXPECT_FALSE(word.load(deviceFile(scratch, "[Layer1]\n    Thickness=thick\n", "word.kovra")));
    EXPECT_EQ(word.message(),
              "[ERROR]   invalid expression at line 3: Thickness = thick (a number, "
              "or an expression of numbers and $variables, is expected)\n");
}

TEST(LoadSections, NamesIgnoreCaseAndAnUnnumberedLayerIsTheFirstWithAWarning)
{
    TempFolder scratch;
    const std::string log = scratch.file("log.txt");
    // The log path sends the warning to a file that readText can read back.
    DeviceRun run(0, log);
    ASSERT_TRUE(run.load(deviceFile(scratch, "\n[Layer]\n    Thickness=3\n    Dopant.N=1e16\n"
                                             "[LAYER2]\n    Thickness=1\n    Dopant.N=1e15\n")))
        << run.message();
    // The unnumbered layer counts as Layer1, so [LAYER2] follows without a gap and both layers
    // load in file order.
    ASSERT_EQ(run.device->getLayerCount(), 2);
    EXPECT_DOUBLE_EQ(run.layer(0)->getThickness(), 3.0);
    EXPECT_DOUBLE_EQ(run.layer(1)->getThickness(), 1.0);
    EXPECT_NE(
        readText(log).find("[WARNING] at line 3: defining a non-numbered layer is not advised, "
                           "even for one-layer device\n"),
        std::string::npos)
        << readText(log);
}

// Messages about a layer name its own header, whatever order the headers
// come in.
TEST(LoadSections, ALayerMessageNamesThatLayersHeader)
{
    TempFolder scratch;
    DeviceRun run;
    EXPECT_FALSE(run.load(deviceFile(scratch, "[layer2]\n    Dopant.N=1e16\n" + LAYER)));
    EXPECT_EQ(run.message(),
              "[ERROR]   layer at line 2: thickness not specified: a layer needs Thickness\n");
    EXPECT_EQ(run.line, 1);
}

TEST(LoadSections, ALayerAfterAGapIsRefused)
{
    TempFolder scratch;
    DeviceRun run;
    EXPECT_FALSE(run.load(deviceFile(scratch, LAYER + "[Layer3]\n    Thickness=2\n"
                                                      "    Dopant.N=1e15\n")));
    EXPECT_EQ(run.message(),
              "[ERROR]   invalid device at line 6: [Layer3] without [Layer2] (layers "
              "are numbered from Layer1 without gaps)\n");
    EXPECT_EQ(run.line, 5);
}

TEST(LoadSections, KeysMayCarryTheirSectionPrefix)
{
    TempFolder scratch;
    DeviceRun run;
    // The Device and Layer1 keys carry their section name as a prefix, while the Anode and Numeric
    // keys here are bare. The checks below show both spellings are read.
    ASSERT_TRUE(run.load(deviceFile(scratch, "[Device]\n    Device.Name=\"prefixed\"\n"
                                             "[Layer1]\n    Layer1.Thickness=2\n"
                                             "    Dopant.Type=\"N\"\n    Dopant.N=1e16\n"
                                             "[Anode]\n    Phi=0.6\n"
                                             "[Numeric]\n    Points=400\n")))
        << run.message();
    EXPECT_EQ(kov_toUtf8(run.device->getName()), "prefixed");
    EXPECT_DOUBLE_EQ(run.layer(0)->getThickness(), 2.0);
    EXPECT_DOUBLE_EQ(run.device->getAnode()->getPhi(), 0.6);
    EXPECT_EQ(run.param.points, 400);
}

TEST(LoadSections, AKeysSectionPrefixIgnoresLetterCase)
{
    TempFolder scratch;
    DeviceRun run;
    // Prefixes in upper, lower and mixed case each match their own section, across six sections.
    ASSERT_TRUE(run.load(deviceFile(scratch, "[Device]\n    DEVICE.Name=\"prefixed\"\n"
                                             "[Layer1]\n    layer1.thickness=2\n"
                                             "    Dopant.Type=\"N\"\n    Dopant.N=1e16\n"
                                             "[Voltage]\n    voltage.start=0\n"
                                             "    VOLTAGE.END=0.6\n    Voltage.step=0.2\n"
                                             "[Light]\n    light.source=\"AM1.5\"\n"
                                             "[Numeric]\n    numeric.method=\"Gummel\"\n"
                                             "    NUMERIC.points=400\n"
                                             "[Command]\n    command.outdir=\"results\"\n")))
        << run.message();
    EXPECT_EQ(kov_toUtf8(run.device->getName()), "prefixed");
    EXPECT_DOUBLE_EQ(run.layer(0)->getThickness(), 2.0);
    EXPECT_DOUBLE_EQ(run.excitation->Vend, 0.6);
    EXPECT_DOUBLE_EQ(run.excitation->Vstep, 0.2);
    EXPECT_EQ(run.excitation->lightType, 0x40);
    EXPECT_EQ(run.param.points, 400);
}

TEST(LoadLines, ReadingStopsQuietlyAfterLine16385)
{
    TempFolder scratch;
    // Line 16385 is the last one read: a bad line there fails, one after it
    // is never seen.
    std::string body = LAYER;
    const int filler = 16384 - 1 - 4;
    for (int i = 0; i < filler; ++i) {
        body += "\n";
    }
    DeviceRun read;
    EXPECT_FALSE(read.load(deviceFile(scratch, body + "[Bogus]\n", "read.kovra")));
    EXPECT_EQ(read.message(), "[ERROR]   invalid syntax at line 16385: unknown section [Bogus] "
                              "(sections: Device, Layer1 to Layer9, Anode, Cathode, Voltage, "
                              "Light, Numeric, Command)\n");
    DeviceRun ignored;
    EXPECT_TRUE(ignored.load(deviceFile(scratch, body + "\n[Bogus]\n", "ignored.kovra")))
        << ignored.message();
}

TEST(LoadVerbose, LoadingIsFramedAndVariablesAreReported)
{
    TempFolder scratch;
    const std::string log = scratch.file("log.txt");
    // Built with this first argument and a log path, the run writes the framing and variable lines
    // that are read back from the log below.
    DeviceRun run(0x11, log);
    ASSERT_TRUE(run.load(deviceFile(scratch, "$t = 2\n[Layer1]\n    Thickness=$t\n"
                                             "    Dopant.N=1e16\n")))
        << run.message();
    const std::string text = readText(log);
    // The opening line must be the log's very first text. Both framing lines are 71 characters:
    // the 10-character tag, then 'loading... ' (11) plus 50 '=', or 'successfully loaded ' (20)
    // plus 41 '='.
    EXPECT_EQ(text.find("[INPUT]   loading... " + std::string(50, '=') + "\n"), 0u) << text;
    EXPECT_NE(text.find("[INFO]    variable defined: $t = 2\n"), std::string::npos) << text;
    // Each use of a variable is reported with its value and the key it fed.
    EXPECT_NE(text.find("[INFO]    variable used:    $t = 2 (for Thickness)\n"), std::string::npos);
    EXPECT_NE(text.find("[INPUT]   successfully loaded " + std::string(41, '=') + "\n"),
              std::string::npos);
}

// The closing line is shown even when the file turns verbose output off,
// which leaves only the log file on.
TEST(LoadVerbose, TheClosingLineSurvivesAFileThatSwitchesVerboseOff)
{
    TempFolder scratch;
    const std::string log = scratch.file("log.txt");
    DeviceRun run(0x11, log);
    // Numeric.Verbose="No" is read only once the Numeric section is reached, after the opening
    // line was already written.
    ASSERT_TRUE(run.load(deviceFile(scratch, LAYER + "[Numeric]\n    Numeric.Verbose=\"No\"\n")))
        << run.message();
    // The closing line still reaches the log after the switch.
    EXPECT_NE(readText(log).find("[INPUT]   successfully loaded"), std::string::npos);
    // The output type the file leaves behind is 0x01, not the 0x11 the run began with.
    EXPECT_EQ(run.sigma.outputType, 0x01);
}

TEST(LoadArguments, MissingObjectsOrAPendingErrorAreRefused)
{
    DeviceRun run;
    // A valid corpus file, so the refusals below turn on the arguments alone.
    const std::wstring file = kov_toWide(corpusPath("valid/minimal.kovra"));
    // Refused in turn with sigma null, then with param null, then with the device null.
    EXPECT_FALSE(run.input.load(file.c_str(), run.simulator.get(), run.device.get(),
                                run.excitation.get(), nullptr, &run.param, &run.line));
    EXPECT_FALSE(run.input.load(file.c_str(), run.simulator.get(), run.device.get(),
                                run.excitation.get(), &run.sigma, nullptr, &run.line));
    EXPECT_FALSE(run.input.load(file.c_str(), run.simulator.get(), nullptr, run.excitation.get(),
                                &run.sigma, &run.param, &run.line));
    // The message checked is the one for the missing device.
    EXPECT_EQ(run.message(), "[ERROR]   invalid semiconductor device\n");

    // An error already pending is left as it stands.
    run.sigma.update(L"earlier", 1);
    // Every object but the line pointer is given. The result is still false, and the text set
    // beforehand stays the message.
    EXPECT_FALSE(run.input.load(file.c_str(), run.simulator.get(), run.device.get(),
                                run.excitation.get(), &run.sigma, &run.param, nullptr));
    EXPECT_EQ(run.message(), "earlier");
}

TEST(LoadArguments, ASecondLoadReplacesTheFirstDevicesLayers)
{
    DeviceRun run;
    // The alloy file is loaded first into the same run, so its layers exist when the second load
    // starts.
    ASSERT_TRUE(run.load(corpusPath("valid/alloy.kovra"))) << run.message();
    ASSERT_TRUE(run.load(corpusPath("valid/minimal.kovra"))) << run.message();
    // One layer and a total thickness of 2.0 after the second load show that the alloy's layers
    // were dropped, not added to.
    EXPECT_EQ(run.device->getLayerCount(), 1);
    EXPECT_DOUBLE_EQ(run.device->getThickness(), 2.0);
}

// Each limit of a line or a value is said with the limit and the real
// cause: a value too long for the value parser, a line too long for the
// reader, a NUL byte (which no text holds) however short the line.
TEST(LoadLimits, EachRefusalNamesItsLimitAndCause)
{
    // The number 100 with leading zeros: 255 and 256 characters.
    const std::string fits = std::string(252, '0') + "100";
    // Prepending one '0' to the 255-character value makes 256, one past the value limit. It still
    // reads as the number 100.
    const std::string longValue = "0" + fits;
    // The key text is 16 characters: four spaces and 'Mesh.Points='.
    const std::string key = "    Mesh.Points=";
    // Each case pairs a file body with its exact message. An empty message means the load must
    // succeed and leave no message.
    const struct {
        const char* label;
        std::string body;
        std::string message;
    } cases[] = {
        {"value of 255 characters", LAYER + key + fits + "\n", ""},
        {"value of 256 characters", LAYER + key + longValue + "\n",
         "[ERROR]   invalid expression at line 6: Mesh.Points = " + longValue +
             " (a value holds at most 255 characters; this one has 256)\n"},
        {"key line of 1021 characters", LAYER + key + std::string(1002, ' ') + "100\n", ""},
        {"key line of 1022 characters", LAYER + key + std::string(1003, ' ') + "100\n",
         "[ERROR]   invalid syntax at line 6: line too long (a line holds at most 1021 "
         "characters)\n"},
        {"NUL byte in a short key line",
         LAYER + std::string("    Mesh.Points=1\0"
                             "00\n",
                             21),
         "[ERROR]   invalid syntax at line 6: a NUL byte, which no text holds (a device file is "
         "text)\n"},
        {"NUL byte in a comment", LAYER + std::string("# a \0 comment\n", 14),
         "[ERROR]   invalid syntax at line 6: a NUL byte, which no text holds (a device file is "
         "text)\n"},
    };
    TempFolder scratch;
    // The key lines come to 16 + 1002 + 3 = 1021 and 16 + 1003 + 3 = 1022 characters. The value
    // itself stays '100', so only the line limit is met. The NUL bodies are built with explicit
    // lengths, 21 and 14, so each string keeps the byte instead of ending at it.
    for (const auto& c : cases) {
        // Labels any failure with the case it came from.
        SCOPED_TRACE(c.label);
        DeviceRun run;
        const bool loaded = run.load(deviceFile(scratch, c.body));
        // A case loads exactly when it expects no message.
        EXPECT_EQ(loaded, c.message.empty());
        EXPECT_EQ(run.message(), c.message);
    }
}
