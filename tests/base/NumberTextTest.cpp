#include "base/NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>

using Base::NumberText::EReading;

namespace
{
constexpr double kNone = NAN;

// Both readings of one text: the value each gives, or kNone when it gives
// nothing.
struct SCase
{
    const char* m_szText;
    double m_dWhole;
    double m_dLeading;
};

void ExpectValue(std::optional<double> _Value, double _dExpected, const char* _szText, const char* _szReading)
{
    if (std::isnan(_dExpected))
        EXPECT_FALSE(_Value.has_value()) << _szReading << " \"" << _szText << "\" gave " << _Value.value_or(0.0);
    else if (!_Value.has_value())
        ADD_FAILURE() << _szReading << " \"" << _szText << "\" gave nothing";
    else
        EXPECT_DOUBLE_EQ(*_Value, _dExpected) << _szReading << " \"" << _szText << "\"";
}

std::optional<double> AsDouble(std::optional<float> _Value)
{
    return _Value ? std::optional<double>(*_Value) : std::nullopt;
}

std::optional<double> AsDouble(std::optional<int64_t> _Value)
{
    return _Value ? std::optional<double>(static_cast<double>(*_Value)) : std::nullopt;
}

TEST(NumberTextTest, FloatsThatAreNoFiniteNumberGiveNothingInEitherReading)
{
    const SCase kCases[] = {
        {"1.5", 1.5, 1.5},
        {"-0.25e1", -2.5, -2.5},
        {".5", 0.5, 0.5},
        {"1e-999", 0.0, 0.0},
        // The C library's reading: what follows a number is ignored, a text
        // without one is 0, and so is an empty one.
        {"1.5x", kNone, 1.5},
        {" 2", kNone, 2.0},
        {"fast", kNone, 0.0},
        {"", kNone, 0.0},
        {"-", kNone, 0.0},
        // No finite number, whatever the reading.
        {"nan", kNone, kNone},
        {"-NaN(1)", kNone, kNone},
        {"inf", kNone, kNone},
        {"-infinity", kNone, kNone},
        {" Infinite", kNone, kNone},
        {"1e999", kNone, kNone},
        {"-1e999", kNone, kNone},
        // Past a float's range, though a double holds it.
        {"1e39", kNone, kNone},
        {"-3.5e38", kNone, kNone},
        {"3.4e38", 3.4e38f, 3.4e38f},
        // The largest float as it is written out: past it as a double, but
        // read back as that float by the C library.
        {"3.40282347e+38", FLT_MAX, FLT_MAX},
        {"-3.4028235e38", -FLT_MAX, -FLT_MAX},
        {"3.4028236e38", kNone, kNone},
        // Hexadecimal, which the files never write.
        {"0x10", kNone, kNone},
        {"-0X1p3", kNone, kNone},
    };
    for (const SCase& Case : kCases)
    {
        ExpectValue(AsDouble(Base::NumberText::ReadFloat(Case.m_szText, EReading::Whole)), Case.m_dWhole,
                    Case.m_szText, "whole");
        ExpectValue(AsDouble(Base::NumberText::ReadFloat(Case.m_szText, EReading::Leading)), Case.m_dLeading,
                    Case.m_szText, "leading");
    }

    // A span is checked before narrowing; its ends are in it.
    const Base::NumberText::SSpan Seconds{0.0, 3600.0};
    EXPECT_EQ(Base::NumberText::ReadFloat("3600", EReading::Whole, Seconds), 3600.0f);
    EXPECT_EQ(Base::NumberText::ReadFloat("0", EReading::Leading, Seconds), 0.0f);
    EXPECT_FALSE(Base::NumberText::ReadFloat("3600.001", EReading::Whole, Seconds));
    EXPECT_FALSE(Base::NumberText::ReadFloat("-1", EReading::Leading, Seconds));
    EXPECT_EQ(Base::NumberText::ReadFloat("3.40282347e+38", EReading::Whole, {0.0, FLT_MAX}), FLT_MAX);
    EXPECT_FALSE(Base::NumberText::ReadFloat("3.40282347e+38", EReading::Whole, {0.0, 1e38}));
}

TEST(NumberTextTest, WholeNumbersOutsideTheirTypeGiveNothingInEitherReading)
{
    const SCase kCases[] = {
        {"42", 42, 42},
        {"+7", 7, 7},
        {"-0", 0, 0},
        {"4294967295", 4294967295.0, 4294967295.0},
        // A fraction is dropped in both.
        {"2.5", 2, 2},
        {"2.", 2, 2},
        {"42abc", kNone, 42},
        {" 3", kNone, 3},
        {"many", kNone, 0},
        {"", kNone, 0},
        // The C library's reading counts a minus sign down from 2^32, as
        // strtoul does; the format's own has no minus for a count.
        {"-1", kNone, 4294967295.0},
        {"-4294967295", kNone, 1},
        {"-0.5", 0, 0},
        {"-4294967296", kNone, kNone},
        {"4294967296", kNone, kNone},
        {"99999999999999999999999", kNone, kNone},
        // An exponent would be read as its mantissa alone.
        {"1e3", kNone, kNone},
        {"1e999", kNone, kNone},
        {"nan", kNone, kNone},
        {"inf", kNone, kNone},
        {"0x10", kNone, kNone},
    };
    for (const SCase& Case : kCases)
    {
        ExpectValue(AsDouble(Base::NumberText::ReadWholeNumber(Case.m_szText, EReading::Whole, 0, UINT32_MAX)),
                    Case.m_dWhole, Case.m_szText, "whole");
        ExpectValue(AsDouble(Base::NumberText::ReadWholeNumber(Case.m_szText, EReading::Leading, 0, UINT32_MAX)),
                    Case.m_dLeading, Case.m_szText, "leading");
    }
    EXPECT_EQ(Base::NumberText::ReadWholeNumber("-2147483648", EReading::Leading, INT32_MIN, INT32_MAX), INT32_MIN);
    // What the minus gives is still held to the key's span.
    EXPECT_FALSE(Base::NumberText::ReadWholeNumber("-1", EReading::Leading, 0, 4096));
    EXPECT_EQ(Base::NumberText::ReadWholeNumber("-1", EReading::Leading, -5, 5), -1);
    EXPECT_FALSE(Base::NumberText::ReadWholeNumber("-2147483649", EReading::Whole, INT32_MIN, INT32_MAX));
}

TEST(NumberTextTest, RefusalsSayWhatTheKeyNeedsAndQuoteTheTextShort)
{
    EXPECT_EQ(Base::NumberText::DescribeFloatRefusal("nan"), "needs a finite number, not \"nan\"");
    EXPECT_EQ(Base::NumberText::DescribeFloatRefusal("-1", {0.0, FLT_MAX}),
              "needs a finite number of at least 0, not \"-1\"");
    EXPECT_EQ(Base::NumberText::DescribeFloatRefusal("1e9", {0.0, 3600.0}),
              "needs a number from 0 to 3600, not \"1e9\"");
    EXPECT_EQ(Base::NumberText::DescribeWholeRefusal("-1", 0, 4096),
              "needs a whole number from 0 to 4096, not \"-1\"");
    // A damaged file cannot fill the log with one number.
    EXPECT_EQ(Base::NumberText::DescribeFloatRefusal(Base::CString(100000, '9') + "e999"),
              "needs a finite number, not \"" + std::string(40, '9') + "...\"");
}
} // namespace
