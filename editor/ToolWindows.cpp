/*
 * Draws the tool windows: a tuner, an input-gain calibrator, an about box and a scrolling list of
 * module settings. The tuner and calibrator keep no audio state of their own. Each time they
 * update or paint, they read atomics written elsewhere: a frequency and an enable flag for the
 * tuner, the Calibrator's counters and levels for the calibrator. The settings list turns each
 * record of a group into a slider, two-way choice or label row, then empties the group.
 */
#include "editor/ToolWindows.h"

// ---------------------------------------------------------------- tuner

TunerGUI::TunerGUI (std::atomic<float>& f, std::atomic<bool>& e) : frequency (f), enabled (e)
{
    // The cents reading glides to each new target over 60 steps instead of jumping.
    centsSmoother.reset (60);
    centsSmoother.setCurrentAndTargetValue (0.0f);
    colourRange.setSkewForCentre (0.8f);
    // The default text is set before the items exist. onChange parses the chosen text, so
    // referencePitch becomes 440 or 432.
    referenceSelector.setText ("440", juce::sendNotificationAsync);
    referenceSelector.addItem ("440", 1);
    referenceSelector.addItem ("432", 2);
    referenceSelector.setEditableText (false);
    referenceSelector.onChange = [this] { referencePitch = referenceSelector.getText().getFloatValue(); };
    addAndMakeVisible (referenceSelector);
}

void TunerGUI::timerCallback()
{
    if (! enabled.load())
        return;
    updateReading();
    repaint();
}

void TunerGUI::updateReading()
{
    const float f = frequency.load();
    displayedFrequency = f;
    // A zero, negative or NaN frequency clears the note and octave. The text is then empty and
    // paint draws only the grey scale.
    if (! (f > 0.0f) || ! (referencePitch > 0.0f))
    {
        noteIndex = -1.0f;
        octave = -1;
        return;
    }
    const double semitones = 12.0 * std::log2 (f / (referencePitch * 0.03716272234383503));
    // The nearest whole semitone splits into octave and note index by integer division: n = 57
    // gives octave 4 and index 9. A negative n gives a negative remainder, and the update stops
    // there, leaving the cents as they were.
    const int n = (int) std::round (semitones);
    octave = n / 12;
    noteIndex = (float) (n % 12);
    if (noteIndex < 0.0f)
        return;
    // The cents are measured against that nearest note, rescaled from 440 to the chosen reference;
    // a frequency exactly on the note gives 0 cents.
    const double noteFrequency = juce::MidiMessage::getMidiNoteInHertz (n + 12, 440.0) * referencePitch / 440.0;
    // The value shown is taken before the new target is set, so the display trails the newest
    // reading by one update.
    const float next = centsSmoother.getNextValue();
    centsSmoother.setTargetValue ((float) (1200.0 * std::log (f / noteFrequency) / std::log (2.0)));
    displayedCents = next;
}

juce::String TunerGUI::noteText() const
{
    const int index = (int) noteIndex;
    // Indices outside 0..11 give no name, and the octave number is appended only when it is
    // non-negative.
    juce::String text = noteIndex >= 0.0f && index < 12 ? noteNames[index] : juce::String();
    if (octave >= 0)
        text << octave;
    return text;
}

juce::String TunerGUI::frequencyText (float hz)
{
    // Below 1000 Hz one decimal is kept. From 1000 the value is divided by 1000 and shown with two
    // decimals, so 1234 shows as 1.23.
    if (hz < 1000.0f)
        return juce::String (hz, 1) + " Hz";
    return juce::String (hz / 1000.0f, 2) + " Khz";
}

void TunerGUI::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colours::white);

    const int index = (int) noteIndex;
    const bool hasNote = noteIndex >= 0.0f && index < 12;
    g.setFont (68.0f);
    g.drawText (noteText(), 24, 4, juce::jmax (0, w - 48), juce::jmax (0, h - 48), juce::Justification::centred, true);

    if (displayedFrequency > 0.0f)
    {
        g.setFont (30.0f);
        const int y = h / 2 - 46;
        g.drawText (frequencyText (displayedFrequency), 28, y, juce::jmax (0, w - 56), juce::jmax (0, h - 28 - y),
                    juce::Justification::centred, true);
    }

    // The dial's size comes from the smaller side less a 48 px margin. In a 300 x 200 window e =
    // 76, the stroke is min(6.08, 8) and the arc's centre line sits at 72.96 px. A window too
    // small for a positive e draws no dial.
    const float e = juce::jmin (w - 48, h - 48) * 0.5f;
    if (e <= 0.0f)
        return;
    const float stroke = juce::jmin (0.08f * e, 8.0f);
    const float radius = e - stroke / 2.0f;
    const float cx = (float) (w / 2), cy = (float) (h / 2);
    // m is the cents divided by 50, so ±50 cents reaches ±1, and the needle angle a = 147·m then
    // reaches the ends of the grey scale; +25 cents gives a = 73.5 degrees.
    const float m = displayedCents / 50.0f;
    const float a = 147.0f * m;
    auto arc = [&] (float from, float to)
    {
        juce::Path p;
        p.addCentredArc (cx, cy, radius, radius, 0.0f, juce::degreesToRadians (from), juce::degreesToRadians (to),
                         true);
        return p;
    };
    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    const juce::PathStrokeType::EndCapStyle cap = juce::PathStrokeType::rounded;

    g.setColour (juce::Colour (0x99808080));
    g.strokePath (arc (-147.0f, 147.0f), juce::PathStrokeType (1.8f * stroke, joint, cap));
    if (! hasNote)
        return;

    // The colour depends on |m|, clamped to 0..1 and passed through the skewed range; as v rises
    // the colour blends from green toward red.
    const float v = colourRange.convertTo0to1 (juce::jlimit (0.0f, 1.0f, std::abs (m)));
    const auto colour =
        juce::Colours::green.withBrightness ((1.0f - v) * 93.0f).interpolatedWith (juce::Colours::red, v);
    const bool low = m <= -1.0f;
    g.setColour (colour);
    // A coloured arc runs between the centre and the needle angle, and the ±15 degree centre mark
    // takes the same colour. A white stroke 0.1 degree wide then marks the needle tip.
    g.strokePath (low ? arc (a, 0.0f) : arc (0.0f, a), juce::PathStrokeType (stroke, joint, cap));
    g.strokePath (arc (-15.0f, 15.0f), juce::PathStrokeType (stroke, joint, cap));
    g.setColour (juce::Colours::white);
    g.strokePath (low ? arc (a, a + 0.1f) : arc (a - 0.1f, a), juce::PathStrokeType (stroke, joint, cap));
}

void TunerGUI::resized()
{
    referenceSelector.setBounds (getWidth() / 2 - 40, getHeight() - 66, 80, 30);
}

// ---------------------------------------------------------------- calibrator

CalibratorGUI::CalibratorGUI (Calibrator& c) : calibrator (c)
{
    addAndMakeVisible (calibrateButton);
    addAndMakeVisible (resetButton);
    calibrateButton.onClick = [this]
    {
        calibrator.start();
        repaint();
    };
    resetButton.onClick = [this]
    {
        calibrator.reset();
        repaint();
    };
}

CalibratorGUI::~CalibratorGUI()
{
    stopTimer();
}

juce::String CalibratorGUI::stateText() const
{
    const auto average = juce::String (calibrator.average.load(), 2);
    // A finished run takes precedence over an armed one; with neither, the text falls back to the
    // instructions.
    if (calibrator.finished.load())
        return "Calibrated ...\n\nCalibrated level is " + average + " dB\n\nLevel adjustment is "
               + juce::String (calibrator.adjustment.load(), 2) + " dB\n\n";
    if (calibrator.armed.load())
        return "Calibrating ...\n\n\nCurrent average is " + average + " dB";
    return "Input Gain Calibrator\n\n\n1) Turn your guitar volume pot to max \n\n"
           "2) Make sure your hardest hit is barely below clipping the interface \n\n"
           "3) Click [CALIBRATE] and play as hard as you can until the bar is full \n\n";
}

int CalibratorGUI::progressWidth() const
{
    // The bar fills with the share of accepted windows, clamped to 0..1: half of windowCount in a
    // 400 px wide window gives 190 px.
    const float fraction =
        juce::jlimit (0.0f, 1.0f, (float) calibrator.accepted.load() / (float) Calibrator::windowCount);
    return (int) (fraction * (float) (getWidth() - 20));
}

void CalibratorGUI::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (0x14ffffff));
    g.fillRoundedRectangle (juce::Rectangle<int> (6, h - 74, w - 12, 28).toFloat(), 4.0f);
    const int p = progressWidth();
    if (p > 1)
    {
        g.setColour (juce::Colour (0xc7ffffff));
        g.fillRoundedRectangle (juce::Rectangle<int> (10, h - 70, p, 20).toFloat(), 4.0f);
    }
    g.setColour (juce::Colours::white);
    g.setFont (16.0f);
    g.drawFittedText (stateText(), juce::Rectangle<int> (20, 20, w - 40, h - 114), juce::Justification::centred, 4,
                      0.0f);
}

void CalibratorGUI::resized()
{
    // The buttons sit in the bottom 35 px, Reset at the left and Calibrate at the right; w and h
    // are clamped to at least 4.
    const int w = juce::jmax (4, getWidth()), h = juce::jmax (4, getHeight());
    calibrateButton.setBounds (w - 90, h - 35, 82, 27);
    resetButton.setBounds (6, h - 35, 82, 27);
}

// ---------------------------------------------------------------- about box

AboutBox::AboutBox()
{
    titleTemplate = "\n%TITLE%\nv%VERSION%\n\nA guitar amplifier and effects simulator\n";
    credits =
        "Credits\n\n"
        "Factory presets, cabinets, impulse responses and captures are made by Rigmora's own generators. "
        "No neural amp models come with Rigmora: the NAM Player plays the model files you load.\n\n"
        "Open-source licences\n\n"
        "NeuralAmpModelerCore - MIT License\n"
        "AudioDSPTools - MIT License\n"
        "r8brain-free-src (impulse-response resampling) - MIT License\n\n"
        "Permission is hereby granted, free of charge, to any person obtaining a copy of this software and "
        "associated documentation files (the \"Software\"), to deal in the Software without restriction, "
        "including without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, "
        "and/or sell copies of the Software, and to permit persons to whom the Software is furnished to do so, "
        "subject to the following conditions: The above copyright notice and this permission notice shall be "
        "included in all copies or substantial portions of the Software.\n\n"
        "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT "
        "LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO "
        "EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER "
        "IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE "
        "USE OR OTHER DEALINGS IN THE SOFTWARE.\n";
}

void AboutBox::setup()
{
    textEditor.setMultiLine (true, true);
    textEditor.setReadOnly (true);
    textEditor.setText (credits, true);
    // The placeholders are replaced in place, so a second setup call leaves the title unchanged.
    titleTemplate = titleTemplate.replace ("%VERSION%", "1.2.0").replace ("%TITLE%", "Korvane Rigmora");
    repaint();
}

void AboutBox::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    // The title fills the space above the text editor, so it relies on resized having placed the
    // editor first.
    g.drawFittedText (titleTemplate, 0, 0, getWidth(), textEditor.getY(), juce::Justification::centred, 10, 0.0f);
}

void AboutBox::resized()
{
    // The bottom 32 px are kept for the button row and the upper half for the title. With height
    // 400 the editor gets y 204 and height 160 after the 4 px inset. The button then takes the
    // right 100 px of the area below the editor.
    auto r = getLocalBounds();
    r.removeFromBottom (32);
    r.removeFromTop (juce::jmin (r.getHeight(), getHeight() / 2));
    textEditor.setBounds (r.reduced (4));
    auto rest = getLocalBounds().withTop (textEditor.getBottom());
    button.setBounds (rest.removeFromRight (100).reduced (4));
}

// ---------------------------------------------------------------- module settings

namespace
{
juce::Rectangle<int> rightPart (juce::Component& row)
{
    // Rows keep the left 154 px for the name. A 400 px row gives the control x 154 and width 236;
    // a 100 px row gives x 90 and width 0.
    const int w = row.getWidth(), left = 154;
    return { juce::jmin (w - 10, left), 0, juce::jmax (0, w - 10 - left), row.getHeight() };
}

void paintName (juce::Graphics& g, juce::Component& row, const juce::String& name)
{
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    g.drawText (name, 4, 0, 150, row.getHeight(), juce::Justification::centredLeft, true);
}

class SliderRow : public ParameterListComponentItem
{
public:
    explicit SliderRow (ModuleSettings s) : settings (std::move (s))
    {
        addAndMakeVisible (slider);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 120, 20);
        slider.setRange (settings.minimum, settings.maximum, settings.interval);
        slider.setDoubleClickReturnValue (true, settings.defaultValue);
        // The slider's value is shared with settings.value: dragging writes to the setting, and
        // changes to the setting move the slider. A double click returns it to defaultValue.
        slider.getValueObject().referTo (settings.value);
        slider.setColour (juce::Slider::trackColourId, juce::Colour (0x1fffffff));
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xff1674da));
        slider.setTextValueSuffix (settings.suffix);
    }
    void paint (juce::Graphics& g) override { paintName (g, *this, settings.text); }
    void resized() override { slider.setBounds (rightPart (*this)); }

    ModuleSettings settings;
    juce::Slider slider;
};

class ChoiceRow : public ParameterListComponentItem
{
public:
    explicit ChoiceRow (ModuleSettings s) : settings (std::move (s))
    {
        // Only two choices are shown, taken from options[0] and options[1]. Clicking one writes
        // its index, 0 or 1, to the setting's value, and radio group 1 keeps the two exclusive.
        juce::ToggleButton* buttons[] = { &first, &second };
        for (int i = 0; i < 2; ++i)
        {
            addAndMakeVisible (buttons[i]);
            buttons[i]->setButtonText (settings.options[i]);
            buttons[i]->setRadioGroupId (1);
            buttons[i]->onClick = [this, i] { settings.value = i; };
        }
        const int v = (int) settings.value.getValue();
        // Only a stored 0 or 1 ticks a button; any other value leaves both unticked.
        if (v == 0 || v == 1)
            buttons[v]->setToggleState (true, juce::dontSendNotification);
    }
    void paint (juce::Graphics& g) override { paintName (g, *this, settings.text); }
    void resized() override
    {
        auto r = rightPart (*this);
        first.setBounds (r.withWidth (r.getWidth() / 2));
        second.setBounds (first.getBounds().translated (first.getWidth(), 0));
    }

    ModuleSettings settings;
    juce::ToggleButton first, second;
};

class LabelRow : public ParameterListComponentItem
{
public:
    LabelRow (ModuleSettings s, bool text) : settings (std::move (s)), isText (text) {}
    void paint (juce::Graphics& g) override
    {
        const auto area = rightPart (*this);
        // Label rows get a shaded box behind the text, while Text rows draw the text alone.
        if (! isText)
        {
            g.setColour (juce::Colour (0x1fffffff));
            g.fillRoundedRectangle (area.reduced (6).toFloat(), 4.0f);
        }
        g.setColour (juce::Colours::white);
        g.setFont (14.0f);
        g.drawText (settings.text, area, juce::Justification::centred, true);
    }

    ModuleSettings settings;
    bool isText;
};
} // namespace

ParameterListComponent::ParameterListComponent()
{
    addAndMakeVisible (viewport);
    viewport.setViewedComponent (&container, false);
    // The viewport shows the container without owning it, with only a vertical scroll bar.
    viewport.setScrollBarsShown (true, false, false, false);
}

void ParameterListComponent::setItems (SettingsPanelGroup& group)
{
    // Each call replaces all rows. Records whose type is not Slider, Option, Label or Text are
    // skipped. The group is emptied at the end, so it is consumed.
    items.clear();
    for (auto& record : group)
    {
        if (record.type == "Slider")
            items.add (new SliderRow (record));
        else if (record.type == "Option")
            items.add (new ChoiceRow (record));
        else if (record.type == "Label" || record.type == "Text")
            items.add (new LabelRow (record, record.type == "Text"));
    }
    for (auto* item : items)
        container.addAndMakeVisible (item);
    resized();
    group.clear();
}

void ParameterListComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff282628));
    g.setColour (juce::Colour (0x4c000000));
    g.fillRect (0, 0, 150, getHeight());
}

void ParameterListComponent::resized()
{
    viewport.setBounds (getLocalBounds());
    const int w = getWidth();
    // Rows stack at a 40 px pitch and are 36 px tall. Three rows sit at y 2, 42 and 82, and the
    // container is 160 px tall, one spare row's worth; the viewport scrolls it when it is taller
    // than the window.
    for (int b = 0; b < items.size(); ++b)
        items[b]->setBounds (2, 40 * b + 2, juce::jmax (w, 4) - 4, 36);
    container.setBounds (0, 0, w, 40 * items.size() + 40);
}
