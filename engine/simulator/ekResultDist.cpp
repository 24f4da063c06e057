// The distribution file: every quantity of the present solution on the
// mesh, one row per point, in physical units.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

#include "ekFormat.h"
#include "ekHelpers.h"
#include "ekLimits.h"
#include "ekResultWriter.h"
#include "ekExcitation.h"
#include "ekSimulator.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// This count must match the columns of COLUMN_HEADER, the entries of RANGES and the values array
// built per point, all in the same order.
constexpr int COLUMNS = 24;

constexpr const wchar_t* COLUMN_HEADER =
    L"#\n# z (um)\tV (V)\tEn (V/um)\tEp (V/um)\tFn (eV)\tFp (eV)\tEC (eV)\tEV (eV)\t"
    L"n (1/cm3)\tp (1/cm3)\tNax (1/cm3)\tNdx (1/cm3)\tNtax (1/cm3)\tNtdx (1/cm3)\t"
    L"Q (mC/cm3)\tQssp (mC/cm2)\tQspi (mC/cm2)\tJn (A/cm2)\tJp (A/cm2)\tJ (A/cm2)\t"
    L"Gop (1/cm3/s)\tRD (1/cm3/s)\tRA (1/cm3/s)\tRSRH (1/cm3/s)\n#\n";

// checked is false only for the z column, so a position is never rejected. low and high are
// inclusive or exclusive as kov_inRange decides.
struct Range {
    const wchar_t* quantity;  // as the column header names it
    double low;
    double high;
    bool checked;
};

// Accepted range of each column, in the order of the column header.
constexpr Range RANGES[COLUMNS] = {
    {L"z (um)", 0, 0, false},
    {L"V (V)", -100, 100, true},
    {L"En (V/um)", -1e9, 1e9, true},
    {L"Ep (V/um)", -1e9, 1e9, true},
    {L"Fn (eV)", -20, 20, true},
    {L"Fp (eV)", -20, 20, true},
    {L"EC (eV)", -20, 20, true},
    {L"EV (eV)", -20, 20, true},
    {L"n (1/cm3)", 0, ekLimits::DENSITY_MAX, true},
    {L"p (1/cm3)", 0, ekLimits::DENSITY_MAX, true},
    {L"Nax (1/cm3)", 0, 1e24, true},
    {L"Ndx (1/cm3)", 0, 1e24, true},
    {L"Ntax (1/cm3)", 0, 1e24, true},
    {L"Ntdx (1/cm3)", 0, 1e24, true},
    {L"Q (mC/cm3)", -1e11, 1e11, true},
    {L"Qssp (mC/cm2)", -1e11, 1e11, true},
    {L"Qspi (mC/cm2)", -1e11, 1e11, true},
    {L"Jn (A/cm2)", -1e6, 1e6, true},
    {L"Jp (A/cm2)", -1e6, 1e6, true},
    {L"J (A/cm2)", -1e6, 1e6, true},
    {L"Gop (1/cm3/s)", 0, 1e30, true},
    {L"RD (1/cm3/s)", -1e30, 1e30, true},
    {L"RA (1/cm3/s)", -1e30, 1e30, true},
    {L"RSRH (1/cm3/s)", -1e30, 1e30, true},
};

// The first value of a row outside its column's range, described; empty
// when the row is whole.
std::wstring rowFault(const double* values)
{
    // The fault reported is the first out-of-range column in header order. Its place comes from
    // values[0]: a bad n at z = 0.35 um is reported with "z = 0.35 um".
    for (int c = 0; c < COLUMNS; ++c) {
        const Range& range = RANGES[c];
        if (range.checked && !kov_inRange(values[c], range.low, range.high)) {
            return ekResult::faultText(range.quantity, values[c],
                                       L"z = " + nu_numberText(values[0]) + L" um", range.low,
                                       range.high);
        }
    }
    return {};
}

}  // namespace

// distFormat comes from setDistFormat. For a sweep of 99 rows, digits = floor(log10(100)) + 1 = 3,
// so the format is "%03d" and number 7 gives "_dist_007.txt" under the output folder.
std::wstring ekSimulator::distPath(int number) const
{
    wchar_t digits[32];
    std::swprintf(digits, 32, output.distFormat, number);
    return ekResult::path(output.folder, (std::wstring(L"_dist_") + digits + L".txt").c_str());
}

// A fileNumber below 1 asks for the next automatic number. The method returns true also when the
// file was already written by the iterations and is only reported here.
bool ekSimulator::saveDist(const wchar_t* prefix, int tagFlags, int fileNumber, int sweepFlags)
{
    if (isBlocked()) {
        return false;
    }
    ek_resetSigma(sigma);
    if (!clearOutput()) {
        return false;
    }
    const bool guessExists =
        InitialGuessFilename[0] != 0 && kov_fileExistsW(InitialGuessFilename) >= 1;

    // With full saving the iterations already wrote the file of an explicit
    // number up to FileIndex; only its name is reported again. An automatic
    // number always means a new file.
    int number = fileNumber;
    bool written = false;
    // An automatic equilibrium save restarts the count, so the equilibrium gets number 1 and the
    // rows after it follow.
    if (number < 1 && tagFlags == TAG_EE) {
        FileIndex = 0;  // the equilibrium is always file number 1
    }
    // For example, with FileIndex at 3 an automatic save writes file 4 and leaves FileIndex at 4.
    if (number < 1) {
        number = ++FileIndex;
    } else if (sigma->saveFull && prefix != nullptr && number <= FileIndex) {
        written = true;
    } else if (sigma->saveFull && prefix == nullptr) {
        // A sweep row's file, written by the iteration under the row's
        // number: the end of the sweep only announces it.
        FileIndex = std::max(FileIndex, number);
    }
    const std::wstring path = distPath(number);

    if (!written) {
        if (!ekResult::deviceValid(device, deviceLength * norm.length, Points, sigma)) {
            return false;
        }
        // The rows read mesh.sol and mesh.mat. A null z or Gop ends the save with an error before
        // any file is opened.
        if (mesh.sol.z == nullptr || mesh.mat.Gop == nullptr) {
            sigma->error(L"invalid device data");
            return false;
        }
        std::wstring why;
        FILE* f = ekResult::open(path, &why);
        if (f == nullptr) {
            ekResult::logCannotOpen(sigma, path, why);
            return false;
        }
        printHeader(f, tagFlags);
        std::wstring state;
        // The range test uses the stored normalised current. The value printed is that current
        // times norm.current, in A/cm2.
        if (kov_inRange(totals.meanCurrent, -1e6, 1e6)) {
            state += L"# Voltage = " + ek_voltageText(Va * norm.Vt) + L" V   Current = " +
                     nu_numberText(totals.meanCurrent * norm.current, 6) + L" A/cm2\n";
        }
        if (sweepFlags & TAG_QW) {
            state += L"# Wavelength = " + nu_numberText(lightState.wavelength, 6) + L" um\n";
        }
        kov_FileWriteW(f, state.c_str());
        kov_FileWriteW(f, COLUMN_HEADER);

        // A fault in the first limit rows discards the whole file: 25 rows when there are fewer
        // than 100 points, otherwise a quarter of them (400 points gives 100). A fault after that
        // drops only its row, which is counted.
        const int limit = Points < 100 ? 25 : Points / 4;
        const double Vt = norm.Vt;
        const double N0 = norm.density;
        // field turns the normalised field into V/um. The factor 1000 turns C into the mC of the
        // header. rate scales generation and recombination by the squared density.
        const double field = Vt / norm.length;
        const double volume = 1000.0 * norm.volumeCharge;
        const double sheet = 1000.0 * norm.sheetCharge;
        const double rate = norm.recombination * N0 * N0;
        int leftOut = 0;
        std::wstring firstLeftOut;
        for (int i = 0; i < Points; ++i) {
            // Quasi-Fermi levels below a picovolt are rounding noise of the
            // solver; they are cleared so that the files show a clean zero.
            if (std::fabs(mesh.sol.Fn[i] * Vt) < 1e-12) {
                mesh.sol.Fn[i] = 0.0;
            }
            if (std::fabs(mesh.sol.Fp[i] * Vt) < 1e-12) {
                mesh.sol.Fp[i] = 0.0;
            }
            // Fn and Fp are written with their sign reversed, J is the sum of the two carrier
            // currents, and Gop is read from mesh.mat, not mesh.sol.
            const double values[COLUMNS] = {
                mesh.sol.z[i] * norm.length,
                mesh.sol.V[i] * Vt,
                mesh.sol.En[i] * field,
                mesh.sol.Ep[i] * field,
                -mesh.sol.Fn[i] * Vt,
                -mesh.sol.Fp[i] * Vt,
                mesh.sol.EC[i] * Vt,
                mesh.sol.EV[i] * Vt,
                mesh.sol.n[i] * N0,
                mesh.sol.p[i] * N0,
                mesh.sol.Nax[i] * N0,
                mesh.sol.Ndx[i] * N0,
                mesh.sol.Ntax[i] * N0,
                mesh.sol.Ntdx[i] * N0,
                mesh.sol.Q[i] * volume,
                mesh.sol.Qssp[i] * sheet,
                mesh.sol.Qspi[i] * sheet,
                mesh.sol.Jn[i] * norm.current,
                mesh.sol.Jp[i] * norm.current,
                (mesh.sol.Jn[i] + mesh.sol.Jp[i]) * norm.current,
                mesh.mat.Gop[i] * rate,
                mesh.sol.RD[i] * rate,
                mesh.sol.RA[i] * rate,
                mesh.sol.RSRH[i] * rate,
            };
            const std::wstring fault = rowFault(values);
            if (!fault.empty()) {
                // An early fault discards the file, logs it as unphysical with no row count, and
                // sets the tag's bit in output.givenUp before returning false.
                if (i < limit) {
                    ekResult::discard(f);
                    ekResult::logUnphysical(sigma, L"", guessExists, path, 0, fault);
                    output.givenUp |= tagFlags;
                    return false;
                }
                // Only the first later fault is kept for the log; the rest only add to the count.
                if (leftOut++ == 0) {
                    firstLeftOut = fault;
                }
            } else {
                ekResult::writeRow(f, values, COLUMNS, i == Points - 1);
            }
            // The file is finished: a stop must not leave it cut.
            stopRequested();
        }
        // When the close fails, false is returned before FilenameEE or FilenameEN are updated or
        // anything is sent.
        if (!ekResult::close(f, sigma)) {
            return false;
        }
        if (leftOut > 0) {
            ekResult::logUnphysical(sigma, L"", guessExists, path, leftOut, firstLeftOut);
        }
    }

    // Only the equilibrium and TAG_EN saves keep their path; other tags leave both names
    // unchanged.
    if (tagFlags == TAG_EE) {
        kov_copyW(FilenameEE, PATH_SIZE, path.c_str());
    } else if (tagFlags == TAG_EN) {
        kov_copyW(FilenameEN, PATH_SIZE, path.c_str());
    }
    // A null prefix sends nothing to the exchange file, whatever the comm setting.
    if (prefix != nullptr && sigma->comm) {
        sigma->writeComm((prefix + path).c_str());
    }
    if (sigma->isVerbose()) {
        std::wstring line = L"[INFO]    distribution at ";
        // Va is normalised, so the threshold is 0.001 Vt. Light always gives a voltage line, even
        // at 0 V.
        if (std::fabs(Va) < 0.001 && isDark()) {
            line += L"equilibrium ";
        } else {
            line += L"Voltage = " + ek_voltageText(Va * norm.Vt) + L" V ";
            if (sweepFlags & TAG_QW) {
                line += L"Wavelength = " + nu_numberText(lightState.wavelength, 6) + L" um ";
            } else if (ekExcitation::isMonoLight(lightState.type)) {
                line += L"(monochromatic light) ";
            } else if (lightState.type & ekExcitation::LIGHT_AM15) {
                line += L"(AM1.5 light) ";
            } else if (lightState.type & ekExcitation::LIGHT_FILE) {
                line += L"(custom light) ";
            }
        }
        line += L"saved to \"" + path + L"\"\n";
        sigma->update(line.c_str(), 0);
    }
    return true;
}
