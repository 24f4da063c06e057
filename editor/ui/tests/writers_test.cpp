// The files the device editor writes over besides the device (the plot
// list it hands to the plot tool and its settings) against every way a save
// fails: the file it replaces stays whole and the call says that it failed.
// The device file has its own tests; the stop request is appended to the
// exchange file the driver writes, never written over.
#include <gtest/gtest.h>

#include <string>

#include "RunnerReports.h"
#include "libkovra.h"
#include "saveFailures.h"
#include "settings.h"

namespace {

const FileWriter WRITERS[] = {
    {"PlotList",
     [](const std::string& path) {
         RunResults results;
         results.flags = RUN_RESULT_EE | RUN_RESULT_EN | RUN_RESULT_JV;
         results.ee = "/runs/a/simulout_dist_1.txt";
         results.en = "/runs/a/simulout_dist_2.txt";
         results.jv = "/runs/a/simulout_jv.txt";
         return !RunnerReports_writePlotList(path, results);
     }},
    {"Settings",
     [](const std::string& path) {
         Settings settings{};
         Settings_setDefaults(&settings);
         Config* config = Config_create();
         const int written = Settings_writeConfig(config, path.c_str(), nullptr, &settings);
         Config_destroy(&config);
         return written == 0;
     }},
};

class EditorWriters : public WriterFailureTest {};

TEST_P(EditorWriters, AFailedSaveLeavesTheFileWholeAndSaysSo)
{
    expectFailureLeavesFileWhole("simulplot.txt");
}

TEST(EditorWritersWithoutFailure, EachWriterReplacesTheFile)
{
    expectEachWriterReplaces(WRITERS, "simulplot.txt");
}

INSTANTIATE_TEST_SUITE_P(EveryWriterAndFailure, EditorWriters,
                         testing::Combine(testing::ValuesIn(WRITERS),
                                          testing::ValuesIn(SAVE_FAILURES)),
                         writerCaseName);

}  // namespace
