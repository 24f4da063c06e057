// The points of a sweep that neither method solved, each with why and with
// the points of its branch it left without a solution. A bias sweep across
// 0 V runs as two branches from 0 V outwards; each branch ends at its first
// failed point, so the report names every failure, not only the last. A
// quantum-efficiency sweep names its failed wavelengths the same way.
#pragma once

#include <string>
#include <vector>

// Sweep points left without a solution by one failure: from the failed
// point (`from`, in the sweep's unit) to the end of its branch (`to`),
// count points.
struct ekUnsolvedRange {
    double from = 0.0;
    double to = 0.0;
    int count = 0;
};

struct ekSweepFailure {
    double bias = 0.0;    // V
    std::wstring reason;  // where and how far the solve got, what helps
    // One range per branch the point ended (a lit sweep's 0 V point begins
    // both branches).
    std::vector<ekUnsolvedRange> unsolved;
};

class ekSweepFailures {
public:
    // unit: L"V" (a bias sweep, its values written as the run writes a
    // bias) or L"um" (a wavelength sweep).
    explicit ekSweepFailures(const wchar_t* unit = L"V") : unit(unit) {}
    // Records that the point at bias failed for reason and left range
    // unsolved; a second failure at the same bias adds its range to the
    // first, so each point is named once.
    void add(double bias, const std::wstring& reason, const ekUnsolvedRange& range);
    bool empty() const { return list.empty(); }
    const std::vector<ekSweepFailure>& all() const { return list; }
    // One line per failure, each beginning with prefix and ending with a
    // line end: its bias, its reason and the points it cost.
    std::vector<std::wstring> lines(const wchar_t* prefix) const;

private:
    std::wstring valueText(double value) const;
    std::wstring rangeText(const ekUnsolvedRange& r) const;

    std::wstring unit;
    std::vector<ekSweepFailure> list;
};
