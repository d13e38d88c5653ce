#pragma once
// The capture player's knob state and panel (Gain, Bass, Mid, Treble, Master, Level, reaching
// the player holder through the state) and the info panel of the loaded capture.
#include "players/capture/CapturePlayer.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <optional>

namespace ProfilingPlayerGUI
{
constexpr juce::uint32 accentColour = 0xffdc8931;

namespace AmpPlayerGUI
{
class Knob : public juce::Slider
{
public:
    Knob();
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    bool hovered = false;
};

// What the knob panel shows, kept with the player whether or not a panel exists (widgets need
// the window system): the knobs' values (tone knobs 0..10, the level in dB), their double-click
// values and the capture's indicator flags. Message thread.
class KnobState : private juce::AsyncUpdater
{
public:
    enum { gainKnob, bassKnob, midKnob, trebleKnob, masterKnob, levelKnob, numKnobs };

    explicit KnobState (ProfilingPlayer::ProfilePlayerHolder& holder);
    ~KnobState() override;

    // Clamped to the knob's range. A changed value reaches the holder at once (a turn of the
    // knob) or on the message loop (as a knob's asynchronous notification does); `now` also
    // hands over a value still waiting for the message loop.
    void setValue (int knob, double value, bool now);
    // The tone knobs' values reach the holder again (a newly loaded capture plays them).
    void resendToneKnobs();
    double getValue (int knob) const { return values[(size_t) knob]; }
    static juce::Range<double> rangeOf (int knob);
    // The panel follows the state.
    void changed();

    ProfilingPlayer::ProfilePlayerHolder& holder;
    std::array<std::optional<double>, numKnobs> doubleClickValues;
    juce::Array<bool> activeFlags;
    std::function<void()> onChange;

private:
    void handleAsyncUpdate() override;
    void apply (int knob);

    std::array<double, numKnobs> values {};
    std::array<bool, numKnobs> due {};

    JUCE_DECLARE_WEAK_REFERENCEABLE (KnobState)
};

class AmpControlWidget : public juce::Component
{
public:
    static constexpr int masterKnob = KnobState::masterKnob, levelKnob = KnobState::levelKnob,
                         numKnobs = KnobState::numKnobs;

    explicit AmpControlWidget (KnobState& state);

    void paint (juce::Graphics& g) override;
    void resized() override;
    // Shows the state's values, double-click values and flags.
    void refresh();

    // "+6 dB", "-0 dB": sign, the absolute value cut to a whole number, " dB".
    static juce::String levelText (double value);

    Knob& getKnob (int index) { return *knobs[index]; }

    KnobState& state;
    juce::StringArray labels { "Gain", "Bass", "Mid", "Treble", "Master", "Level" };
    juce::OwnedArray<Knob> knobs;
    juce::Array<juce::Rectangle<int>> columns, knobAreas, labelAreas;
};
} // namespace AmpPlayerGUI

class ProfileInfoViewer : public juce::Component, private juce::Timer
{
public:
    ProfileInfoViewer();
    ~ProfileInfoViewer() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buildSnapshotDescription();
    void setDescription (const ProfilingPlayer::DescriptionHolder& d, const juce::Image& image);
    // Applies a changed description to the text box now (the timer does it at 30 Hz).
    void timerCallback() override;

    // Shown whole above the description (empty: none), wrapped to the text box's width.
    juce::String notice;
    juce::String description, shownText;
    ProfilingPlayer::DescriptionHolder texts;
    juce::Image picture;
    juce::TextEditor textBox;
};
} // namespace ProfilingPlayerGUI
