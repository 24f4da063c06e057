/*
 * Tests of nrvcore's tensors and library-wide helpers. They cover creation by fill kind,
 * bounds-checked element access that sets a failure status and message, statistics with a
 * freshness flag, normalize and its undo, files holding several tensors, counted opens with
 * repeating random draws, and duration printing. Each tensor test holds a Library, so the library
 * stays open for the test's scope, and it destroys the tensors it made before returning. The
 * open-count test opens and closes by hand and asserts a count of 0 at its start, so no earlier
 * test may leave the library open.
 */
#include "nrvcore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "nrvTestSupport.h"
#include "tempFolder.h"

namespace {

using nrvtest::fromValues;
using nrvtest::Library;

TEST(TensorTest, CreateFillsByKindAndCopiesTheSource)
{
    Library lib;
    nrv_tensor* zero = nrv_tensor_create(5, NRV_TENSOR_ZERO, "zero", nullptr);
    ASSERT_NE(zero, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(zero->data[i], 0.f);
    }
    nrv_tensor* rand = nrv_tensor_create(1000, NRV_TENSOR_RAND, "rand", nullptr);
    float lo = 1, hi = 0;
    for (int i = 0; i < 1000; ++i) {
        // Over 1000 draws, a lowest value near 0 and a highest near 1 (span above 0.9) show the
        // draws cover most of [0, 1).
        lo = std::min(lo, rand->data[i]), hi = std::max(hi, rand->data[i]);
    }
    EXPECT_GE(lo, 0.f);
    EXPECT_LT(hi, 1.f);
    EXPECT_GT(hi - lo, 0.9f);
    nrv_tensor* source = fromValues({1, 2, 3});
    // The source holds 3 values and the tensor 5: the three are copied and the last two keep the
    // zero fill.
    nrv_tensor* longer = nrv_tensor_create(5, NRV_TENSOR_ZERO, "c", source);
    EXPECT_EQ(longer->data[2], 3.f);
    EXPECT_EQ(longer->data[3], 0.f);
    EXPECT_EQ(nrv_tensor_create(0, NRV_TENSOR_ZERO, "x", nullptr), nullptr);
    // Kind 3 is not one of the fill kinds used here, and like size 0 it is refused with null.
    EXPECT_EQ(nrv_tensor_create(3, 3, "x", nullptr), nullptr);
    for (nrv_tensor* t : {zero, rand, source, longer}) {
        nrv_tensor_destroy(t);
    }
}

TEST(TensorTest, ElementAccessOutsideTheTensorFailsWithAMessage)
{
    Library lib;
    nrv_tensor* t = fromValues({1, 2, 3});
    nrv_tensor_set(t, 2, 7.f);
    EXPECT_EQ(t->status, 0);
    EXPECT_EQ(nrv_tensor_get(t, 2), 7.f);
    // -1 and 3 lie just outside the 3 elements; both a set and a get must leave the failed status.
    for (int index : {-1, 3}) {
        nrv_tensor_set(t, index, 1.f);
        // Only the bits under NRV_STATUS_MASK are compared.
        EXPECT_EQ(t->status & NRV_STATUS_MASK, NRV_STATUS_FAILED);
        EXPECT_STREQ(t->message, "index out of range");
        nrv_tensor_get(t, index);
        EXPECT_EQ(t->status & NRV_STATUS_MASK, NRV_STATUS_FAILED);
    }
    EXPECT_EQ(t->data[0], 1.f);
    nrv_tensor_destroy(t);
}

TEST(TensorTest, StatisticsAreMeanStddevNormAndAFreshFlag)
{
    Library lib;
    nrv_tensor* t = fromValues({1, 2, 3, 4});
    nrv_tensor_stats(t);
    // For 1, 2, 3, 4 the mean is 2.5, the squared deviations 2.25, 0.25, 0.25, 2.25 average to
    // 1.25, and the squares 1, 4, 9, 16 sum to 30.
    EXPECT_FLOAT_EQ(t->stats[0], 2.5f);
    EXPECT_FLOAT_EQ(t->stats[1], std::sqrt(1.25f));
    EXPECT_FLOAT_EQ(t->stats[2], std::sqrt(30.f));
    EXPECT_EQ(t->stats[3], 1.f);
    // A set clears the freshness flag, so the mean of 5, 2, 3, 4 is computed again as 3.5.
    nrv_tensor_set(t, 0, 5.f);
    EXPECT_EQ(t->stats[3], 0.f);
    EXPECT_FLOAT_EQ(nrv_tensor_mean(t), 3.5f);  // recomputed, not the stale 2.5
    EXPECT_EQ(nrv_tensor_max(t), 5.f);
    EXPECT_EQ(nrv_tensor_min(t), 2.f);
    EXPECT_EQ(nrv_argmax(t), 0);
    nrv_tensor_destroy(t);
}

TEST(TensorTest, DenormalizeUndoesNormalize)
{
    Library lib;
    nrv_tensor* t = fromValues({3, 5, 9});
    // With 5 and 2, 3 becomes (3 - 5) / 2 = -1 and 9 becomes (9 - 5) / 2 = 2.
    nrv_tensor_normalize(t, 5.f, 2.f);
    EXPECT_FLOAT_EQ(t->data[0], -1.f);
    EXPECT_FLOAT_EQ(t->data[2], 2.f);
    nrv_tensor_denormalize(t);
    EXPECT_FLOAT_EQ(t->data[0], 3.f);
    EXPECT_FLOAT_EQ(t->data[2], 9.f);
    nrv_tensor_denormalize(t);  // a second undo changes nothing
    EXPECT_FLOAT_EQ(t->data[2], 9.f);
    nrv_tensor_destroy(t);
}

TEST(TensorTest, FilesHoldSeveralTensorsAndRefuseDamage)
{
    Library lib;
    TempFolder folder("nrvcore-test-");
    const std::string path = folder.file("t.bin");
    nrv_tensor* a = fromValues({1.5f, -2.f});
    nrv_tensor* b = fromValues({4, 5, 6});
    FILE* f = std::fopen(path.c_str(), "wb");
    uint64_t written = 0;
    // Both saves add to the same byte count, which the two loads must match.
    EXPECT_EQ(nrv_tensor_save(f, a, &written, 0), 1);
    EXPECT_EQ(nrv_tensor_save(f, b, &written, 0), 1);
    std::fclose(f);

    f = std::fopen(path.c_str(), "rb");
    uint64_t read = 0, records = 0;
    nrv_tensor* a2 = nrv_tensor_load(f, &read, &records, 0, nullptr);
    nrv_tensor* into = nrv_tensor_create(3, NRV_TENSOR_ZERO, "into", nullptr);
    // Loading into an existing tensor returns that same pointer.
    nrv_tensor* b2 = nrv_tensor_load(f, &read, &records, 0, &into);
    std::fclose(f);
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(b2, into);
    EXPECT_EQ(read, written);
    EXPECT_EQ(records, 2u);
    EXPECT_EQ(a2->size, 2);
    EXPECT_EQ(a2->data[0], 1.5f);
    EXPECT_EQ(into->data[2], 6.f);

    // Cut inside the second tensor's elements: refused, the target untouched.
    std::filesystem::resize_file(path, written - 2);
    f = std::fopen(path.c_str(), "rb");
    // The first tensor still loads, so the next load reaches the cut one.
    nrv_tensor* again = nrv_tensor_load(f, nullptr, nullptr, 0, nullptr);
    nrv_tensor_set(into, 0, -1.f);
    EXPECT_EQ(nrv_tensor_load(f, nullptr, nullptr, 0, &into), nullptr);
    EXPECT_EQ(into->data[0], -1.f);
    std::fclose(f);
    // An element that is inf: damaged, since no operation writes one.
    f = std::fopen(path.c_str(), "wb");
    nrv_tensor* infinite = fromValues({1.f, 2.f});
    infinite->data[1] = INFINITY;
    // Saving accepts the inf; only loading refuses it.
    EXPECT_EQ(nrv_tensor_save(f, infinite, nullptr, 0), 1);
    std::fclose(f);
    nrv_tensor_destroy(infinite);
    f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(nrv_tensor_load(f, nullptr, nullptr, 0, nullptr), nullptr);
    std::fclose(f);
    f = std::fopen(path.c_str(), "rb+");
    // Overwrites the first four bytes of the file in place.
    std::fputs("XXXX", f);
    std::fclose(f);
    f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(nrv_tensor_load(f, nullptr, nullptr, 0, nullptr), nullptr);
    std::fclose(f);
    for (nrv_tensor* t : {a, b, a2, into, again}) {
        nrv_tensor_destroy(t);
    }
}

TEST(LibraryTest, OpensAreCountedAndRandomDrawsRepeatAfterTheFirstOpen)
{
    ASSERT_EQ(nrv_open_count(), 0);
    nrv_open();
    const float first = nrv_rand(0.f, 1.f);
    // A nested open and close only move the count; after it falls to 0, a new open repeats the
    // first draw.
    nrv_open();
    nrv_close();
    EXPECT_EQ(nrv_open_count(), 1);
    nrv_close();
    EXPECT_EQ(nrv_open_count(), 0);
    nrv_open();
    EXPECT_EQ(nrv_rand(0.f, 1.f), first);
    double sum = 0, squares = 0;
    // The mean of 20000 draws with deviation 2 has a standard error of about 2 / 141 = 0.014, so
    // the 0.06 bound is about four of them.
    for (int i = 0; i < 20000; ++i) {
        const double v = nrv_randn(3.f, 2.f);
        sum += v;
        squares += v * v;
    }
    const double mean = sum / 20000;
    EXPECT_NEAR(mean, 3.0, 0.06);
    EXPECT_NEAR(std::sqrt(squares / 20000 - mean * mean), 2.0, 0.06);
    nrv_close();
}

// A duration is rounded to the printed millisecond before the minutes and
// hours are split off, so no part reads 60.
TEST(LibraryTest, DurationsRoundBeforeMinutesAreSplitOff)
{
    const struct {
        int value;
        char unit;
        const char* printed;
    } cases[] = {
        {119999999, 'u', "t: 2 min 0.000 s\n"},
        {119999000, 'u', "t: 1 min 59.999 s\n"},
        {59999999, 'u', "t: 1 min 0.000 s\n"},
        {2147483647, 'u', "t: 35 min 47.484 s\n"},
        {3599999, 'm', "t: 59 min 59.999 s\n"},
        {7200, 's', "t: 2 h 0 min 0.000 s\n"},
        {1500, 'm', "t: 1.500 s\n"},
        {-61, 's', "t: -1 min 1.000 s\n"},
        {999999, 'u', "t: 1.000 s\n"},
        {3, 'x', "t: 3\n"},
    };
    // For example, 119999999 µs is 119.999999 s, which rounds to 120.000 s and prints as 2 min
    // 0.000 s, not 1 min 60.000 s; the unknown unit 'x' prints the bare value.
    for (const auto& c : cases) {
        // Captures the printed text of each call on its own.
        testing::internal::CaptureStdout();
        nrv_print_duration("t", c.value, c.unit);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.value << c.unit;
    }
}

// rand(a, b) stays below b where a + (b - a) u rounds up to b in single
// precision (1000 + 0.99999994 is 1001 as a float), and its span may pass
// the float range without the draw doing so.
TEST(LibraryTest, UniformDrawsStayInsideTheirHalfOpenInterval)
{
    Library library;
    // 6e38, the span of the fourth range, is above the largest float. In the last range the float
    // after 16777215 is 16777216 itself, so the interval holds only low.
    const std::pair<float, float> ranges[] = {{1000.f, 1001.f},
                                              {-1.f, 1.f},
                                              {1e7f, 1e7f + 1.f},
                                              {-3e38f, 3e38f},
                                              {16777215.f, 16777216.f}};
    for (const auto& [low, high] : ranges) {
        float largest = low;
        for (int i = 0; i < 200000; ++i) {
            const float x = nrv_rand(low, high);
            ASSERT_TRUE(x >= low && x < high) << x << " from [" << low << ", " << high << ")";
            largest = std::max(largest, x);
        }
        // Where low is the only float in the interval, every draw must equal low.
        if (std::nextafter(low, high) < high) {  // the interval holds more than low
            EXPECT_GT(largest, low);
        }
    }
    // An empty interval returns its bound.
    EXPECT_EQ(nrv_rand(5.f, 5.f), 5.f);
}

}  // namespace
