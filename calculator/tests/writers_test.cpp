// Every file the calculator writes over (a session, its settings, the
// output of -run ... -out) against every way a save fails: the file it
// replaces stays whole and the call says that it failed.
#include <gtest/gtest.h>

#include <string>

#include "CalcCommandLine.h"
#include "CalcSession.h"
#include "CalcSettings.h"
#include "saveFailures.h"

namespace {

// A parser with a history of three lines, as a session leaves it.
struct Session {
    Session()
    {
        char answer[KOV_PARSER_LINE];
        for (const char* line : {"a=2", "b=a*3", "b^2"}) {
            kov_ParserRun(line, answer, parser);
            kov_ParserHistory(parser, line);
        }
    }
    ~Session() { kov_ParserDelete(&parser); }
    kov_Parser* parser = kov_ParserCreate();
};

const FileWriter WRITERS[] = {
    {"Session",
     [](const std::string& path) {
         Session session;
         return CalcSession_save(path.c_str(), session.parser) != 1;
     }},
    {"Settings",
     [](const std::string& path) {
         Session session;
         CalcSettings settings{};
         Settings_setDefaults(&settings);
         EditorPrefs prefs{};
         EditorPrefs_init(&prefs, 0);
         Config* config = Config_create();
         const int written =
             Settings_writeConfig(config, path.c_str(), nullptr, &settings, &prefs, session.parser);
         Config_destroy(&config);
         return written == 0;
     }},
    {"RunOutput",
     [](const std::string& path) {
         std::string text = path;
         char program[] = "KovraCalc", run[] = "-run", expression[] = "2*3", out[] = "-out";
         char* argv[] = {program, run, expression, out, text.data()};
         testing::internal::CaptureStdout();
         const int status = CalcCommandLine_run(5, argv);
         testing::internal::GetCapturedStdout();
         return status != 0;
     }},
};

class CalcWriters : public WriterFailureTest {};

TEST_P(CalcWriters, AFailedSaveLeavesTheFileWholeAndSaysSo)
{
    expectFailureLeavesFileWhole("saved.kovracalc");
}

TEST(CalcWritersWithoutFailure, EachWriterReplacesTheFile)
{
    expectEachWriterReplaces(WRITERS, "saved.kovracalc");
}

INSTANTIATE_TEST_SUITE_P(EveryWriterAndFailure, CalcWriters,
                         testing::Combine(testing::ValuesIn(WRITERS),
                                          testing::ValuesIn(SAVE_FAILURES)),
                         writerCaseName);

}  // namespace
