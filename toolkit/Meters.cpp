/*
 * Paints three passive widgets, each of which lets mouse clicks pass through: a light text label,
 * a filmstrip meter that draws one image frame picked for its level, and a vertical decibel bar.
 * The bar meter turns each level into a small integer look. setLevel compares that look with the
 * last one drawn and repaints only when it changes. paint then rebuilds the bar from the stored
 * level.
 */
#include "toolkit/Meters.h"
#include "toolkit/Filmstrip.h"

namespace KorvaneGUI::Widgets
{
TextLabel::TextLabel (const juce::String& t, int justificationFlags, int fontHeight)
{
    setInterceptsMouseClicks (false, false);
    // setText does not repaint, so callers outside the constructor must trigger a repaint
    // themselves.
    setText (t, justificationFlags, fontHeight);
}

void TextLabel::setText (const juce::String& t, int justificationFlags, int fontHeight)
{
    text = t;
    colour = juce::Colour (0xffd1d1d1);
    font = juce::Font ((float) fontHeight);
    justification = justificationFlags;
}

void TextLabel::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, getLocalBounds(), juce::Justification (justification), true);
}

//==============================================================================
VUMeter::VUMeter()
{
    setInterceptsMouseClicks (false, false);
}

int VUMeter::getFrameIndex() const
{
    return Filmstrip::chooseFrame (level, frames, wantsOffset);
}

void VUMeter::paint (juce::Graphics& g)
{
    // Until an image is loaded, the meter draws nothing.
    if (! image.isValid())
        return;
    Filmstrip::drawFrame (g, image,
                          Filmstrip::frameSource (image.getWidth(), image.getHeight(), frames, fat, getFrameIndex()),
                          getWidth(), getHeight());
}

//==============================================================================
VectorMeter::VectorMeter()
{
    setInterceptsMouseClicks (false, false);
}

namespace
{
float decibelsOf (float level)
{
    // Zero, negative and very quiet levels all floor at -100 dB. For example, level 0.5 gives
    // 20·log10(0.5) ≈ -6.02 dB.
    return level > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (level)) : -100.0f;
}
} // namespace

float VectorMeter::emptyFraction (float level)
{
    const float d = decibelsOf (level);
    // Clamps to -60..0 dB and then scales. So -6.02 dB gives 0.1 (bar 90% full), -100 dB gives 1
    // (empty), and a level of 2 (+6 dB) gives 0 (full).
    return std::abs (juce::jmin (juce::jmax (d, -60.0f), 0.0f)) / 60.0f;
}

bool VectorMeter::showsClip (float level)
{
    // The level must be above -1 dB, which is a linear level above about 0.891.
    return decibelsOf (level) > -1.0f;
}

int VectorMeter::lookOf (float level) noexcept
{
    // The fraction is quantised to 256 steps and doubled, and the low bit holds the clip mark.
    // Level 0.5 gives round(0.1·256)=26, so 52. Level 1.0 gives fraction 0 with clip, so 1.
    return juce::roundToInt (emptyFraction (level) * barSteps) * 2 + (showsClip (level) ? 1 : 0);
}

bool VectorMeter::setLevel (float newLevel)
{
    // The level is stored even when nothing repaints, so the next paint uses the latest value.
    level = newLevel;
    const int look = lookOf (newLevel);
    // drawnLook starts at -1 and looks are never negative, so the first call always repaints.
    if (look == drawnLook)
        return false;
    drawnLook = look;
    repaint();
    return true;
}

juce::Rectangle<int> VectorMeter::labelArea() const
{
    if (label.isEmpty())
        return {};
    // The label strip is at most labelHeight pixels tall and is cut to the component height when
    // the component is shorter.
    return getLocalBounds().removeFromBottom (juce::jmin (labelHeight, getHeight()));
}

void VectorMeter::paint (juce::Graphics& g)
{
    const auto text = labelArea();
    // The bar height leaves out the label strip plus a 2 px gap. It can go negative on a short
    // component, which the jmax calls below absorb.
    const float W = (float) getWidth(), H = (float) (getHeight() - text.getHeight() - (text.isEmpty() ? 0 : 2));
    const float f = emptyFraction (level);

    g.setColour (juce::Colours::white.withAlpha (0.23f));
    g.fillRoundedRectangle (0.0f, 0.0f, W, juce::jmax (H, 0.0f), 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.53f));
    // The bright part runs from H·f down to the bottom. With H=100 and f=0.1, it fills y 10 to
    // 100.
    g.fillRoundedRectangle (0.0f, H * f, W, juce::jmax (H - H * f, 0.0f), 1.0f);
    if (showsClip (level))
    {
        g.setColour (juce::Colour (0xffff0000).withAlpha (0.53f));
        // The clip mark is a 4 px strip over the top of the bar.
        g.fillRoundedRectangle (0.0f, 0.0f, W, 4.0f, 1.0f);
    }
    if (! text.isEmpty())
    {
        g.setColour (juce::Colour (0xffd1d1d1));
        g.setFont (juce::Font ((float) labelHeight, juce::Font::bold));
        // The label is kept to one line and may be squeezed to 55% of its width before it is
        // truncated.
        g.drawFittedText (label, text, juce::Justification::centred, 1, 0.55f);
    }
}
} // namespace KorvaneGUI::Widgets
