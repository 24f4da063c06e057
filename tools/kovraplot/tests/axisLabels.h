// Reading an axis label back into the number it names, as a reader of the
// chart would: the kovraplot tests check labels against ticks and views.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

// The coordinate a label names: on a linear axis the number it reads ("2.5"
// on an axis counted in 10⁻¹⁴), on a log axis the decimal logarithm of the
// value ("10⁻¹⁴" -14, "2×10⁻¹⁴" -13.7, "0.005" -2.3).
inline double labelCoordinate(const std::string& label, bool log)
{
    const size_t times = label.find("×10");
    // "10" followed by a superscript (bytes beyond ASCII), not "100".
    const bool power =
        times != std::string::npos || (log && label.rfind("10", 0) == 0 && label.size() > 2 &&
                                       static_cast<unsigned char>(label[2]) >= 0x80);
    if (!power) {
        char* end = nullptr;
        const double value = std::strtod(label.c_str(), &end);
        EXPECT_EQ(*end, '\0') << "not a number: " << label;
        return log ? std::log10(value) : value;
    }
    const double mantissa =
        times != std::string::npos ? std::strtod(label.substr(0, times).c_str(), nullptr) : 1.0;
    static const char* const DIGITS[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string exponent;
    for (size_t i = times != std::string::npos ? times + std::string("×10").size() : 2;
         i < label.size();) {
        bool found = false;
        if (label.compare(i, std::string("⁻").size(), "⁻") == 0) {
            exponent += '-';
            i += std::string("⁻").size();
            found = true;
        }
        for (int d = 0; d < 10 && !found; ++d) {
            if (label.compare(i, std::string(DIGITS[d]).size(), DIGITS[d]) == 0) {
                exponent += static_cast<char>('0' + d);
                i += std::string(DIGITS[d]).size();
                found = true;
            }
        }
        if (!found) {
            ADD_FAILURE() << "not a number: " << label;
            return std::numeric_limits<double>::quiet_NaN();
        }
    }
    return std::log10(mantissa) + std::stoi(exponent);
}
