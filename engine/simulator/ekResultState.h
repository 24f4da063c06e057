// ekResultState: what the result writers (ekResult*.cpp) keep of a run: the
// output folder and file names with what was written or given up, and the
// space charges and terminal current of the last stored solution.
#pragma once

#include "ekOutputNames.h"
#include "ekSolutionTotals.h"
#include "kovbase.h"

class ekResultState {
public:
    // Output folder of the result files (ends with a separator); set by
    // setPath of the result writers, settable directly for the set-up files.
    void setOutputDir(const wchar_t* folder)
    {
        kov_copyW(output.folder, ekOutputNames::PATH_SIZE, folder);
    }
    const wchar_t* getOutputDir() const { return output.folder; }
    const wchar_t* getInputFile() const { return output.inputFile; }
    const wchar_t* getDistFormat() const { return output.distFormat; }
    bool isOutputCleared() const { return output.cleared; }
    // Whether a result file of the tag was given up for unphysical values.
    bool isGivenUp(int tag) const { return (output.givenUp & tag) != 0; }

    // Space charges, terminal current and depletion plane of the last
    // stored solution and of the equilibrium.
    const ekSolutionTotals& getTotals() const { return totals; }
    // Terminal current density of the present solution (normalised): set by
    // the transport saves (the edges weighted against their cancellation) and the
    // equilibrium save, read by the result writers.
    double getMeanCurrent() const { return totals.meanCurrent; }
    void setMeanCurrent(double J) { totals.meanCurrent = J; }

protected:
    ekOutputNames output;
    ekSolutionTotals totals;
};
