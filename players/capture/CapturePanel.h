#pragma once
// The capture player's knob panel (Gain, Bass, Mid, Treble, Master, Level, writing straight
// into the player holder) and the info panel of the loaded capture.
#include "players/capture/CapturePlayer.h"
#include <juce_gui_basics/juce_gui_basics.h>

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

class AmpControlWidget : public juce::Component
{
public:
    enum { gainKnob, bassKnob, midKnob, trebleKnob, masterKnob, levelKnob, numKnobs };

    explicit AmpControlWidget (ProfilingPlayer::ProfilePlayerHolder& holder);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // "+6 dB", "-0 dB": sign, the absolute value cut to a whole number, " dB".
    static juce::String levelText (double value);

    Knob& getKnob (int index) { return *knobs[index]; }

    ProfilingPlayer::ProfilePlayerHolder* holder;
    juce::Array<bool> activeFlags;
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

    juce::String description, shownText;
    ProfilingPlayer::DescriptionHolder texts;
    juce::Image picture;
    juce::TextEditor textBox;
};
} // namespace ProfilingPlayerGUI
