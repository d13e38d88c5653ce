/*
 * Draws and drives a strip of amp knobs and a panel describing the loaded snapshot. KnobState
 * holds one clipped value per knob and passes each to the player holder, either at once or batched
 * through an async update that then calls onChange. AmpControlWidget lays out one Knob per value,
 * pushes drags into KnobState immediately and reads values back in refresh. ProfileInfoViewer
 * keeps the texts and picture given to it, builds a description string from them when asked, and a
 * 30 Hz timer copies that string into its read-only text box.
 */
#include "players/capture/CapturePanel.h"
#include "toolkit/RepaintLimiter.h"

namespace ProfilingPlayerGUI
{
namespace AmpPlayerGUI
{
Knob::Knob()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Repaints of the knob go through the limiter installed here.
    KorvaneGUI::Widgets::RepaintLimiter::install (*this);
}

void Knob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    // paint reads this flag to brighten the knob by 1.4, so the state must be set before the
    // repaint.
    hovered = true;
    repaint();
}

void Knob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    hovered = false;
    repaint();
}

void Knob::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // Scale factor from width: W = 104 gives a = 1 and an integer inset n = 8, so every size below
    // grows with the knob.
    const float a = (W - 4.0f) / 100.0f;
    const float n = (float) (int) (8.0f * a);
    const float x = n, y = n;
    const float w = std::max (0.0f, W - 2.0f * n), h = std::max (0.0f, std::max (H, 4.0f) - 2.0f * n - 4.0f);
    const float cx = x + w / 2.0f, cy = y + h / 2.0f;

    auto base = juce::Colour (0xff585858);
    if (hovered)
        base = base.withMultipliedBrightness (1.4f);
    const auto accent = juce::Colour (accentColour);
    const auto rad = [] (float degrees) { return juce::degreesToRadians (degrees); };
    const float p = (float) valueToProportionOfLength (getValue());
    // Maps proportion 0..1 onto -127..127 degrees: p = 0.5 gives t = 0, straight up.
    const float t = 254.0f * p - 127.0f;
    const juce::PathStrokeType stroke (3.0f * a, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    juce::Path track;
    // Two arcs leave a 20-degree gap at the top, from -10 to 10 degrees.
    track.addCentredArc (cx, cy, w / 2.0f, h / 2.0f, 0.0f, rad (-127.0f), rad (-10.0f), true);
    track.addCentredArc (cx, cy, w / 2.0f, h / 2.0f, 0.0f, rad (10.0f), rad (127.0f), true);
    g.setColour (base);
    g.strokePath (track, stroke);

    // Three dots at the top and just past each end of the track, each rotated about the centre.
    for (float angle : { 0.0f, -137.0f, 137.0f })
    {
        juce::Path mark;
        mark.addEllipse (cx - 4.0f * a, 4.0f * a, 8.0f * a, 8.0f * a);
        g.fillPath (mark, juce::AffineTransform::rotation (rad (angle), cx, cy));
    }

    // At the minimum (p = 0) the value arc would have zero length, so it is skipped.
    if (t > -127.0f)
    {
        juce::Path value;
        value.addCentredArc (cx, cy, std::max (0.0f, w / 2.0f - 8.0f * a), std::max (0.0f, h / 2.0f - 8.0f * a), 0.0f,
                             rad (-127.0f), rad (t), true);
        g.setColour (accent);
        g.strokePath (value, stroke);
    }

    g.setColour (base.withAlpha (0.94f));
    g.fillEllipse (x + 14.0f * a, y + 14.0f * a, std::max (0.0f, w - 28.0f * a), std::max (0.0f, h - 28.0f * a));

    juce::Path pointer;
    pointer.addEllipse (cx - 4.0f * a, 28.0f * a, 8.0f * a, 8.0f * a);
    g.setColour (accent);
    g.fillPath (pointer, juce::AffineTransform::rotation (rad (t), cx, cy));
}

//==============================================================================
KnobState::KnobState (ProfilingPlayer::ProfilePlayerHolder& h) : holder (h)
{
    // As knobs made at 0 and set: every value reaches the holder.
    for (int i = 0; i < numKnobs; ++i)
        setValue (i, i == levelKnob ? (double) ProfilingPlayer::ProfilePlayerHolder::initialLevelDb : 5.0, false);
    // Only the level knob gets an alt-double-click return value here (0 dB); refresh installs one
    // for each knob whose entry is set.
    doubleClickValues[levelKnob] = 0.0;
}

KnobState::~KnobState()
{
    // A queued handleAsyncUpdate must not run on a destroyed object.
    cancelPendingUpdate();
}

juce::Range<double> KnobState::rangeOf (int knob)
{
    // Level is in dB from -12 to 12; every other knob runs 0 to 10.
    return knob == levelKnob ? juce::Range<double> (-12.0, 12.0) : juce::Range<double> (0.0, 10.0);
}

void KnobState::setValue (int knob, double value, bool now)
{
    // Out-of-range input is clipped, so setValue (i, 11) on a tone knob stores 10.
    value = rangeOf (knob).clipValue (value);
    // An unchanged value is dropped, unless an immediate call finds a deferred send still due;
    // then it flushes that send.
    if (value == values[(size_t) knob] && ! (now && due[(size_t) knob]))
        return;
    values[(size_t) knob] = value;
    if (now)
        apply (knob);
    else
    {
        // Deferred calls only mark the knob; several before the async update collapse into one
        // send per knob.
        due[(size_t) knob] = true;
        triggerAsyncUpdate();
    }
}

void KnobState::resendToneKnobs()
{
    // Every index below levelKnob is taken as a tone knob and cast to Tone in apply.
    for (int i = 0; i < levelKnob; ++i)
        apply (i);
}

void KnobState::apply (int knob)
{
    using Tone = ProfilingPlayer::ProfilePlayerHolder::Tone;
    // Cleared first so handleAsyncUpdate does not send this knob again.
    due[(size_t) knob] = false;
    if (knob == levelKnob)
        holder.setLevelDb ((float) values[(size_t) knob]);
    else
        holder.setToneKnob ((Tone) knob, (float) values[(size_t) knob]);
}

void KnobState::handleAsyncUpdate()
{
    for (int i = 0; i < numKnobs; ++i)
        if (due[(size_t) i])
            apply (i);
    // Only the deferred path reports through onChange; immediate sets do not.
    changed();
}

void KnobState::changed()
{
    if (onChange)
        onChange();
}

//==============================================================================
AmpControlWidget::AmpControlWidget (KnobState& s) : state (s)
{
    for (int i = 0; i < numKnobs; ++i)
    {
        auto* knob = knobs.add (new Knob());
        // An interval of 0 leaves the knob continuous, with no snapping.
        knob->setRange (KnobState::rangeOf (i), 0.0);
        if (i == levelKnob)
            knob->textFromValueFunction = [] (double v) { return levelText (v); };
        knob->onValueChange = [this, knob, i]
        {
            // Drags reach the holder at once, bypassing the async batch.
            state.setValue (i, knob->getValue(), true);
            if (i == levelKnob)
            {
                // paint draws the level text from the knob value; the repaint is posted, and the
                // SafePointer skips it if the widget is gone first.
                juce::Component::SafePointer<AmpControlWidget> self (this);
                juce::MessageManager::callAsync (
                    [self]
                    {
                        if (self != nullptr)
                            self->repaint();
                    });
            }
        };
        addAndMakeVisible (knob);
    }
    refresh();
}

void AmpControlWidget::refresh()
{
    for (int i = 0; i < numKnobs; ++i)
    {
        // No notification, so pushing state into the knobs does not loop back through
        // onValueChange.
        knobs[i]->setValue (state.getValue (i), juce::dontSendNotification);
        if (const auto& value = state.doubleClickValues[(size_t) i])
            knobs[i]->setDoubleClickReturnValue (true, *value, juce::ModifierKeys::altModifier);
    }
    repaint();
}

juce::String AmpControlWidget::levelText (double value)
{
    // The magnitude is cut to whole dB: 3.7 gives "+3 dB" and -0.5 gives "-0 dB".
    return juce::String (value >= 0.0 ? "+" : "-") + juce::String ((int) std::abs (value)) + " dB";
}

void AmpControlWidget::resized()
{
    const int W = getWidth(), H = getHeight();
    // Equal columns; each knob sits in a square-ish area of c + 4 directly above a 20 px label
    // row.
    const int c = std::max (0, W / numKnobs);
    columns.clearQuick();
    knobAreas.clearQuick();
    labelAreas.clearQuick();
    for (int i = 0; i < numKnobs; ++i)
    {
        columns.add ({ c * i, 20, c, H - 20 });
        const juce::Rectangle<int> area (c * i, (H - 20) - (c + 4), c, c + 4);
        knobAreas.add (area);
        labelAreas.add ({ c * i, H - 20, c, 20 });
        // With c = 100 and H = 200 the area starts at y = 76, so knob i gets (100i + 8, 98, 84,
        // 88).
        knobs[i]->setBounds (c * i + 8, area.getY() + 22, std::max (0, area.getWidth() - 16),
                             std::max (0, area.getHeight() - 16));
    }
}

void AmpControlWidget::paint (juce::Graphics& g)
{
    g.setFont (14.0f);
    // Per-knob horizontal nudges of the activity dot.
    const int dotOffsets[] = { 0, 0, 0, -4, -6 };
    for (int i = 0; i < labelAreas.size(); ++i)
    {
        const auto area = labelAreas[i];
        g.setColour (juce::Colours::white);
        const auto text = i == levelKnob ? levelText (knobs[i]->getValue()) : labels[i];
        g.drawText (text, area, juce::Justification::centred, true);
        // Dots are drawn only for knobs up to masterKnob whose flag exists and is set.
        if (i < masterKnob + 1 && i < state.activeFlags.size() && state.activeFlags[i])
        {
            // A 20 px label row gives a 4 px dot.
            const float d = (float) std::max (0, area.getHeight() - 14 - 2);
            g.setColour (juce::Colour (accentColour));
            g.fillEllipse ((float) (area.getX() + 8 + dotOffsets[i]), (float) (area.getY() + 8), d, d);
        }
    }
}
} // namespace AmpPlayerGUI

//==============================================================================
ProfileInfoViewer::ProfileInfoViewer()
{
    addAndMakeVisible (textBox);
    textBox.setMultiLine (true, true);
    textBox.setReadOnly (true);
    // Transparent background and outline let the panel painted behind show through.
    textBox.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black.withAlpha (0.0f));
    textBox.setColour (juce::TextEditor::outlineColourId, juce::Colours::black.withAlpha (0.0f));
    textBox.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    startTimerHz (30);
}

ProfileInfoViewer::~ProfileInfoViewer()
{
    stopTimer();
}

// Only stores the data; the text box changes after buildSnapshotDescription and the next timer
// tick.
void ProfileInfoViewer::setDescription (const ProfilingPlayer::DescriptionHolder& d, const juce::Image& image)
{
    texts = d;
    picture = image;
}

void ProfileInfoViewer::timerCallback()
{
    // The comparison keeps setText from rerunning on every tick while the description is
    // unchanged.
    if (description != shownText)
    {
        shownText = description;
        textBox.setText (shownText, true);
    }
}

void ProfileInfoViewer::buildSnapshotDescription()
{
    auto& d = texts;
    description = "Captured by " + d.author + "\n\n" + "Amp : " + d.amp + " | " + "Channel : " + d.channel + "\n"
                  + "Cab : " + d.cab + " | " + "Mics : " + d.mic + "\n\n" + "Category : " + d.cat + "\n"
                  + "Type Of Snapshot : " + d.kind + "\n\n";
    // Extra text is added only when it holds more than whitespace.
    if (d.extra.trim().isNotEmpty())
        description += "*** Extra Description *** \n\n" + d.extra;
    // A notice, when set, goes above everything else.
    if (notice.isNotEmpty())
        description = notice + "\n\n" + description;
}

void ProfileInfoViewer::resized()
{
    const int W = getWidth(), H = getHeight();
    // The box starts below the name bar (175 to 193) and stops 8 px above the bottom.
    textBox.setBounds (8, 195, std::max (0, W - 16), H > 203 ? H - 203 : 0);
}

void ProfileInfoViewer::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    g.setColour (juce::Colour (0xff424143).withAlpha (0.5f));
    // Two rounded rectangles, the second inset by 1 px, leave a thin lighter border.
    g.fillRoundedRectangle (4.0f, 0.0f, std::max (0.0f, W - 8.0f), H, 4.0f);
    g.setColour (juce::Colour (0xff282628));
    g.fillRoundedRectangle (5.0f, 1.0f, std::max (0.0f, W - 10.0f), std::max (0.0f, H - 2.0f), 4.0f);

    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    g.drawText ("Loaded Snapshot", juce::Rectangle<float> (6.0f, 2.0f, std::max (0.0f, W - 12.0f), 18.0f),
                juce::Justification::centred, true);

    if (picture.isValid())
    {
        // Centres the 125 px picture in the area from 6 to W - 6: with W = 200, px = 38.
        const int px = (int) ((W - 12.0f) / 2.0f + 6.0f) - 62;
        g.setOpacity (1.0f);
        g.drawImage (picture, px, 34, 125, 125, 0, 0, picture.getWidth(), picture.getHeight());
    }

    const juce::Rectangle<float> bar (8.0f, 175.0f, std::max (0.0f, W - 16.0f), 18.0f);
    g.setColour (juce::Colour (accentColour));
    g.fillRoundedRectangle (bar, 2.0f);
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    // The name is drawn in the window background colour on top of the accent bar.
    g.drawText (texts.name, bar, juce::Justification::centred, true);
}
} // namespace ProfilingPlayerGUI
