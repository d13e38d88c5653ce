#pragma once
#include <juce_core/juce_core.h>
#include <cmath>

// Number reading shared by the layout loader and the widgets: every conversion to int is
// defined for any input (no overflow, NaN reads as 0).
namespace KorvaneGUI::Numbers
{
// Truncates toward zero, limited to [-limit, limit].
inline int truncateToInt (double v, int limit = std::numeric_limits<int>::max())
{
    if (! std::isfinite (v))
        return v > 0 ? limit : (v < 0 ? -limit : 0);
    if (v >= (double) limit)
        return limit;
    if (v <= -(double) limit)
        return -limit;
    return (int) v;
}

// Nearest integer, halves to even, limited to the int range.
inline int roundHalfEven (float v)
{
    if (! std::isfinite (v))
        return v > 0 ? std::numeric_limits<int>::max() : (v < 0 ? std::numeric_limits<int>::min() : 0);
    return truncateToInt ((double) std::nearbyint (v));
}

// The leading decimal integer of the text (blanks and a sign allowed), 0 when there is none,
// limited to the int range.
inline int readWholeNumber (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');
    juce::int64 v = 0;
    constexpr juce::int64 cap = (juce::int64) std::numeric_limits<int>::max();
    while (*p >= '0' && *p <= '9')
    {
        v = juce::jmin (cap, v * 10 + (juce::int64) (p.getAndAdvance() - '0'));
    }
    return (int) (negative ? -v : v);
}

// A number attribute of a layout: the leading decimal number of the text (0 when there is
// none), truncated toward zero and limited to +-maxLayoutValue.
constexpr int maxLayoutValue = 1000000;
inline int readTruncated (const juce::String& text)
{
    return truncateToInt (text.getFloatValue(), maxLayoutValue);
}
} // namespace KorvaneGUI::Numbers
