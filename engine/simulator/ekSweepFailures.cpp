// The report of a sweep's failed points.
#include "ekSweepFailures.h"

#include "ekFormat.h"

namespace {

std::wstring rangeText(const ekUnsolvedRange& r)
{
    if (r.count <= 1) {
        return L"no point at " + ek_voltageText(r.from) + L" V";
    }
    return L"no points from " + ek_voltageText(r.from) + L" V to " + ek_voltageText(r.to) +
           L" V (" + std::to_wstring(r.count) + L" points)";
}

}  // namespace

void ekSweepFailures::add(double bias, const std::wstring& reason, const ekUnsolvedRange& range)
{
    for (ekSweepFailure& f : list) {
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
            line += (i == 0 ? L"; the sweep has " : L" and ") + rangeText(f.unsolved[i]);
        }
        out.push_back(line + L"\n");
    }
    return out;
}
