// Tick places and the words on them: units, thousands separators, thinning.
#include <gtest/gtest.h>

#include <cmath>

#include "figure.h"
#include "ticks.h"
#include "units.h"

using namespace kestrova;

namespace {

std::vector<std::string> labels(const std::vector<Tick>& ticks) {
    // Collects the texts of labelled ticks in order and drops unlabelled ones, so the expectations
    // list only the words shown.
    std::vector<std::string> out;
    for (const Tick& t : ticks)
        if (!t.label.empty()) out.push_back(t.label);
    return out;
}

// The prefix placed before "s" in expected labels of values from 1e-6 up to 1e-3 seconds.
const std::string mu = "\xC2\xB5";

// formatSeconds picks a unit so the number reads with at most three significant digits. When
// rounding reaches 1000, it moves up a unit: 999.7e-6 reads "1 ms", while 999.4e-9 stays "999 ns".
// Seconds have no larger unit, so 999.7 becomes "1,000 s". A large value such as 2.5e7 is written
// with an exponent. NaN and infinity read "n/a".
TEST(Units, SecondsReadInTheirOwnUnitToThreeDigits) {
    struct Case {
        double seconds;
        std::string text;
    };
    const Case cases[] = {
        {0, "0 s"},           {1e-9, "1 ns"},
        {0.5e-9, "0.5 ns"},   {312e-6, "312 " + mu + "s"},
        {1.25e-3, "1.25 ms"}, {1.2345e-3, "1.23 ms"},
        {999.7e-6, "1 ms"},   {999.4e-9, "999 ns"},
        {2.5, "2.5 s"},       {1500, "1,500 s"},
        {999.7, "1,000 s"},   {2.5e7, "2.5e+07 s"},
        {NAN, "n/a"},         {INFINITY, "n/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(formatSeconds(c.seconds), c.text);
    }
}

// formatCount rounds to a whole number (12.6 gives 13) and puts a comma every three digits, after
// any minus sign. The ten-digit value exceeds a 32-bit signed int, yet it must still print whole.
TEST(Units, CountsHaveThousandsSeparators) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0, "0"},
                          {999, "999"},
                          {1000, "1,000"},
                          {10000, "10,000"},
                          {1234567, "1,234,567"},
                          {-1500, "-1,500"},
                          {12.6, "13"},
                          {4294967295.0, "4,294,967,295"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatCount(c.value), c.text);
    }
}

// formatRatio keeps three significant digits (1.1234 gives 1.12, 0.95349 gives 0.953, 12.34 gives
// 12.3) and drops trailing zeros (0.8). It puts separators in large factors (1,234) and keeps the
// digits of small ones (0.0012).
TEST(Units, RatiosReadAsFactorsToThreeDigits) {
    const std::string times = "\xC3\x97";
    struct Case {
        double ratio;
        std::string text;
    };
    const Case cases[] = {
        {1, times + "1"},         {1.25, times + "1.25"},     {0.8, times + "0.8"},
        {1.1234, times + "1.12"}, {0.95349, times + "0.953"}, {12.34, times + "12.3"},
        {1234, times + "1,234"},  {0.0012, times + "0.0012"}, {NAN, "n/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(formatRatio(c.ratio), c.text);
    }
}

TEST(Ticks, RatiosPairAboutOneAsFarAboveItAsBelowOnEachRank) {
    // The ladder comes back ascending, and each rung has a rank in [0, ratioRanks).
    const std::vector<RatioRung> ladder = ratioLadder(1e-4, 1e4);
    ASSERT_FALSE(ladder.empty());
    for (std::size_t i = 1; i < ladder.size(); ++i)
        EXPECT_LT(ladder[i - 1].value, ladder[i].value) << "in order, each once";
    // Each ratio's inverse stands on the ladder with the same rank (0.67 for 1.5 within 1 %).
    for (const RatioRung& r : ladder) {
        SCOPED_TRACE(r.value);
        EXPECT_GE(r.rank, 0);
        EXPECT_LT(r.rank, ratioRanks);
        bool paired = false;
        for (const RatioRung& other : ladder)
            paired =
                paired || (std::fabs(other.value * r.value - 1) < 0.011 && other.rank == r.rank);
        EXPECT_TRUE(paired);
    }
    // Only what lies inside the axis; 1 on every axis that reaches it.
    for (const RatioRung& r : ratioLadder(0.85, 1.3))
        EXPECT_TRUE(r.value >= 0.85 && r.value <= 1.3) << r.value;
    // A range starting at 0, or a reversed range, gives no rungs.
    EXPECT_TRUE(ratioLadder(0, 2).empty());
    EXPECT_TRUE(ratioLadder(2, 1).empty());
}

TEST(Ticks, LogTimeAxisLabelsDecadesInUnits) {
    // 0.8e-6 to 1.3 spans the decades 1e-6 to 1, and each one is labelled in its own unit.
    const std::vector<Tick> ticks = logTicks(0.8e-6, 1.3, 1, true, timeTickLabel);
    const std::vector<std::string> expected = {
        "1 " + mu + "s", "10 " + mu + "s", "100 " + mu + "s", "1 ms", "10 ms", "100 ms", "1 s"};
    EXPECT_EQ(labels(ticks), expected);
    // Eight minor ticks between decades, none labelled, all inside the range.
    int minors = 0;
    for (const Tick& t : ticks) {
        minors += !t.major;
        EXPECT_GE(t.value, 0.8e-6);
        EXPECT_LE(t.value, 1.3);
    }
    // Minor ticks stand at 2 to 9 times each decade. Below 1e-6 only 8e-7 and 9e-7 are inside the
    // range. Each of the six decades from 1e-6 to 1e-1 adds eight more, since 2 is already past
    // 1.3. Total: 2 + 48 = 50.
    EXPECT_EQ(minors, 2 /* 8e-7, 9e-7 */ + 6 * 8);
    EXPECT_EQ(labels(logTicks(0.8e-6, 1.3, 1, false, timeTickLabel)).size(), 7u);
}

// Only powers whose exponent divides by the stride are labelled. For 1e-9 to 1e3 with stride 2,
// that is exponents -8, -6, -4, -2, 0 and 2. With at most one decade inside, the 1, 2 and 5
// multiples are labelled instead: 2e-5 to 2e-4 gives 20, 50, 100 and 200.
TEST(Ticks, LogAxisThinsLabelsByStrideAndLabelsOneTwoFiveWhenNarrow) {
    struct Case {
        const char* name;
        double lo, hi;
        int stride;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        // The labelled powers are those divisible by the stride, so that 1 s stays labelled.
        {"every second decade",
         1e-9,
         1e3,
         2,
         {"10 ns", "1 " + mu + "s", "100 " + mu + "s", "10 ms", "1 s", "100 s"}},
        {"every third decade", 1e-7, 1, 3, {"1 " + mu + "s", "1 ms", "1 s"}},
        {"one decade inside",
         2e-5,
         2e-4,
         1,
         {"20 " + mu + "s", "50 " + mu + "s", "100 " + mu + "s", "200 " + mu + "s"}},
        {"no decade inside", 1.1e-3, 9e-3, 1, {"2 ms", "5 ms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(logTicks(c.lo, c.hi, c.stride, true, timeTickLabel)), c.labels);
    }
}

// linearTimeTicks labels multiples of step inside [lo, hi], all in one unit. Zero is written bare.
// The step's decimals set each label's decimals: a 0.2 ms step keeps "1.0 ms", a 20 ms step shows
// none. With lo at -1e-5, -0.2 ms falls outside, so 0 comes first.
TEST(Ticks, LinearTimeAxisUsesOneUnitWithTheStepsDecimals) {
    struct Case {
        const char* name;
        double lo, hi, step;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"milliseconds with a fraction",
         -1e-5,
         1.3e-3,
         2e-4,
         {"0", "0.2 ms", "0.4 ms", "0.6 ms", "0.8 ms", "1.0 ms", "1.2 ms"}},
        {"whole milliseconds",
         0,
         0.125,
         0.02,
         {"0", "20 ms", "40 ms", "60 ms", "80 ms", "100 ms", "120 ms"}},
        {"microseconds",
         0,
         5e-6,
         1e-6,
         {"0", "1 " + mu + "s", "2 " + mu + "s", "3 " + mu + "s", "4 " + mu + "s",
          "5 " + mu + "s"}},
        {"seconds", 0, 3, 1, {"0", "1 s", "2 s", "3 s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(linearTimeTicks(c.lo, c.hi, c.step)), c.labels);
    }
}

TEST(Ticks, KeyAxesHaveRoundValuesWithSeparators) {
    // Multiples of 1000 inside 640 to 10360 run from 1,000 to 10,000.
    EXPECT_EQ(labels(linearKeyTicks(640, 10360, 1000)),
              (std::vector<std::string>{"1,000", "2,000", "3,000", "4,000", "5,000", "6,000",
                                        "7,000", "8,000", "9,000", "10,000"}));
    // Keys are never negative, and a step is a whole number of keys.
    EXPECT_EQ(labels(linearKeyTicks(-1.5, 2.5, 0.2)), (std::vector<std::string>{"0", "1", "2"}));
    // Log key ticks label the decades from 1,000 to 1,000,000 inside 700 to 1.4e6.
    EXPECT_EQ(labels(logTicks(700, 1.4e6, 1, true, keyTickLabel)),
              (std::vector<std::string>{"1,000", "10,000", "100,000", "1,000,000"}));
}

// niceStep returns the smallest 1, 2 or 5 times a power of ten that is not below rough: 0.7 gives
// 1, 1.01 gives 2, 3 gives 5, 7 gives 10, 1200 gives 2000.
TEST(Ticks, NiceStepIsOneTwoOrFiveTimesAPowerOfTen) {
    struct Case {
        double rough, step;
    };
    const Case cases[] = {{0.7, 1}, {1, 1},       {1.01, 2},     {3, 5},
                          {7, 10},  {1200, 2000}, {3.3e-5, 5e-5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rough);
        EXPECT_DOUBLE_EQ(niceStep(c.rough), c.step);
    }
}

// The format is read from the last dot of the final path part, in any letter case. These are
// rejected: a dot only in a directory, a name that is just the extension, a trailing dot, "-", and
// an unknown or doubled extension.
TEST(Format, FigureFormatComesFromTheExtension) {
    struct Case {
        const char* path;
        bool ok;
        FigureFormat format;
    };
    const Case cases[] = {
        {"run.svg", true, FigureFormat::svg},
        {"run.PDF", true, FigureFormat::pdf},
        {"a/b.c/run.Png", true, FigureFormat::png},
        {"run.jpg", false, {}},
        {"run", false, {}},
        {"run.svg.txt", false, {}},
        {"dir.svg/run", false, {}},
        {".svg", false, {}},
        {"-", false, {}},
        {"run.", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Zero-initialised so the variable holds a defined value even when the call fails and
        // leaves it untouched; it is compared only when the call succeeds.
        FigureFormat format{};
        EXPECT_EQ(figureFormatFor(c.path, format), c.ok);
        if (c.ok) {
            EXPECT_EQ(format, c.format);
        }
    }
}

}  // namespace
