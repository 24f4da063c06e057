// The report of a sweep's failed points.
#include "ekSweepFailures.h"

#include "ekFormat.h"
#include "nucore.h"

std::wstring ekSweepFailures::valueText(double value) const
{
    // Bias values go through the voltage formatter and any other unit through the plain number
    // formatter, with the unit written after a space.
    return (unit == L"V" ? ek_voltageText(value) : nu_numberText(value)) + L" " + unit;
}

std::wstring ekSweepFailures::rangeText(const ekUnsolvedRange& r) const
{
    // A range of zero or one point names only its start; `to` is not shown.
    if (r.count <= 1) {
        return L"no point at " + valueText(r.from);
    }
    return L"no points from " + valueText(r.from) + L" to " + valueText(r.to) + L" (" +
           std::to_wstring(r.count) + L" points)";
}

void ekSweepFailures::add(double bias, const std::wstring& reason, const ekUnsolvedRange& range)
{
    for (ekSweepFailure& f : list) {
        // Matching is by exact bias equality. A repeat keeps the first reason and adds only its
        // range.
        if (f.bias == bias) {
            f.unsolved.push_back(range);
            return;
        }
    }
    list.push_back(ekSweepFailure{bias, reason, {range}});
}

std::vector<std::wstring> ekSweepFailures::lines(const wchar_t* prefix) const
{
    std::vector<std::wstring> out;
    for (const ekSweepFailure& f : list) {
        std::wstring line = prefix + f.reason;
        for (size_t i = 0; i < f.unsolved.size(); ++i) {
            // The first range opens with "; the sweep has " and each later one joins with " and ".
            line += (i == 0 ? L"; the sweep has " : L" and ") + rangeText(f.unsolved[i]);
        }
        out.push_back(line + L"\n");
    }
    return out;
}
