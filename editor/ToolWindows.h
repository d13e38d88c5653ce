#pragma once
#include "core/InputStage.h"
#include "base/SettingsPanelGroup.h"
#include "toolkit/ShowingWatcher.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

// Chromatic tuner display over the tuner analyser's result.
class TunerGUI : public juce::Component, public juce::Timer
{
public:
    TunerGUI (std::atomic<float>& frequency, std::atomic<bool>& enabled);

    void timerCallback() override;
    void updateReading();
    void paint (juce::Graphics&) override;
    void resized() override;

    // The texts the display shows: note and octave ("A4"), and the frequency ("440.0 Hz").
    juce::String noteText() const;
    static juce::String frequencyText (float hz);

    std::atomic<float>& frequency;
    std::atomic<bool>& enabled;
    float noteIndex = -1.0f;
    float displayedCents = 0.0f;
    int octave = -1;
    float referencePitch = 440.0f;
    juce::ComboBox referenceSelector;
    float displayedFrequency = 0.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> centsSmoother;
    const juce::StringArray noteNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    juce::NormalisableRange<float> colourRange { 0.0f, 1.0f, 0.0001f };
};

// Front end of the input-level calibrator: instructions, progress and result.
class CalibratorGUI : public juce::Component, private juce::Timer
{
public:
    explicit CalibratorGUI (Calibrator& calibrator);
    ~CalibratorGUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // The text shown for the calibrator's current state.
    juce::String stateText() const;
    // Width in pixels of the progress fill (measured / target of the inner width).
    int progressWidth() const;

    Calibrator& calibrator;
    juce::TextButton resetButton { "Reset" }, calibrateButton { "Calibrate" };
    // The display follows the calibrator at 20 Hz while it is on the screen only.
    bool isRefreshing() const { return isTimerRunning(); }

private:
    void timerCallback() override { repaint(); }
    KorvaneGUI::ShowingWatcher showing { *this, [this] (bool on)
                                         {
                                             if (on)
                                                 startTimerHz (20);
                                             else
                                                 stopTimer();
                                         } };
};

// Title, version and credits with the licence notices.
class AboutBox : public juce::Component
{
public:
    AboutBox();
    void setup();
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String titleTemplate;
    juce::String credits;
    bool isSetUp = false;
    juce::TextEditor textEditor;
    juce::TextButton button { "OK" };
};

class ParameterListComponentItem : public juce::Component
{};

// The amp's extra settings: labels, texts, sliders and two-way choices bound to its parameters.
class ParameterListComponent : public juce::Component
{
public:
    ParameterListComponent();
    // Replaces the rows by rows built from the group, then empties the group.
    void setItems (SettingsPanelGroup& group);
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Viewport viewport;
    juce::Component container;
    juce::OwnedArray<ParameterListComponentItem> items;
};
