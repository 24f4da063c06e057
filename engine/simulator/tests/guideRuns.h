// Whole runs against the statements of the user guide: the constants of the
// built-in silicon, the columns of a distribution file, and the fits the
// closed forms are compared with.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "guideText.h"
#include "runFixture.h"

namespace guiderun {

constexpr double Q = 1.602176634e-19;              // C
constexpr double EPS0 = 8.8541878128e-14;          // F/cm
constexpr double VT300 = 0.025851999786;           // kT/q at 300 K, V
constexpr double SI_EG = 1.12;                     // eV, the built-in silicon
constexpr double SI_NC = 2.8e19, SI_NV = 1.04e19;  // 1/cm3 at 300 K
constexpr double SI_MOBN = 1000, SI_MOBP = 500;    // cm2/Vs
constexpr double SI_EPS = 11.8;

inline double thermalVoltage(double T) { return VT300 * T / 300.0; }

// Columns of a distribution file.
enum Dist {
    D_Z = 0,
    D_V = 1,
    D_EN = 2,
    D_FN = 4,
    D_FP = 5,
    D_EC = 6,
    D_EV = 7,
    D_N = 8,
    D_P = 9,
    D_NAX = 10,
    D_NDX = 11,
    D_NTAX = 12,
    D_NTDX = 13,
    D_Q = 14,
    D_JN = 17,
    D_JP = 18,
    D_RSRH = 23
};

inline std::string narrow(const std::wstring& name) { return {name.begin(), name.end()}; }

// A layer of built-in silicon for a device file: its number, dopant type
// ("N", "P"), doping (1/cm3), thickness (um), mesh points and further keys.
inline std::string siliconLayer(int number, const char* type, double N, double thickness,
                                int points, const std::string& extra = "")
{
    return "[Layer" + std::to_string(number) +
           "]\n    Material=\"Si\"\n    Thickness=" + std::to_string(thickness) +
           "\n    Dopant.Type=\"" + type + "\"\n    Dopant.N=" + std::to_string(N) +
           "\n    Mesh.Points=" + std::to_string(points) + "\n" + extra;
}

// The end of a device file: a bias sweep (a single bias with step "0")
// and the results beside the file.
inline std::string sweepBeside(const std::string& start, const std::string& end,
                               const std::string& step)
{
    return "[Voltage]\n    Voltage.Start=" + start + "\n    Voltage.End=" + end +
           "\n    Voltage.Step=" + step + "\n[Command]\n    Command.OutDir=\".\"\n";
}

// The least-squares line through the points (x, y).
struct Line {
    double slope = 0.0;
    double intercept = 0.0;
};

inline Line fitLine(const std::vector<double>& x, const std::vector<double>& y)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
        n += 1, sx += x[i], sy += y[i], sxx += x[i] * x[i], sxy += x[i] * y[i];
    }
    Line line;
    line.slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    line.intercept = (sy - line.slope * sx) / n;
    return line;
}

// The control box of each mesh point of a distribution, half way to each
// neighbour (um), over which the run sums a density into a sheet.
inline std::vector<double> boxWidths(const std::vector<std::vector<double>>& dist)
{
    std::vector<double> w(dist.size(), 0.0);
    for (size_t i = 0; i < dist.size(); ++i) {
        const double left = i == 0 ? dist[i][D_Z] : dist[i - 1][D_Z];
        const double right = i + 1 == dist.size() ? dist[i][D_Z] : dist[i + 1][D_Z];
        w[i] = (right - left) / 2.0;
    }
    return w;
}

}  // namespace guiderun
