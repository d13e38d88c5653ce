#pragma once
#include "base/GearProcessor.h"
#include "base/EditorInterfaces.h"
#include "base/MessageWaker.h"
#include "toolkit/ComponentLayout.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <atomic>

class GraphicsStore;
class PresetManagerHelper;
namespace KorvaneGUI::Widgets
{
class PopupManager;
}

namespace Vessimov2
{
// One gear slot: holds one piece of gear in the signal chain and shows its panel.
// Gear changes never stop or lock the audio thread: the message thread builds, prepares and
// restores the new gear as a standby entry; the next block on the audio thread swaps it in.
class Vessimo : public juce::Component,
                private juce::Value::Listener,
                private juce::AudioProcessorParameter::Listener,
                private KorvaneBase::MessageWaker::Client
{
public:
    Vessimo (juce::ThreadPool* pool, bool draggable);
    ~Vessimo() override;

    // Audio thread.
    void process (juce::dsp::ProcessContextReplacing<float>& context);

    // Message thread.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void setGear (juce::String name, juce::ValueTree* state, bool keepSettings);
    juce::String getState();
    juce::String getGearType();
    void setFromState (const juce::String& text);
    void buildGui();
    void clearGUI();

    void notifyGearInfo (juce::NamedValueSet info);

    GearProcessor* getNewestGear() const { return newestGear.load(); }
    // The gear the audio thread plays (for tests and diagnostics).
    GearProcessor* getPlayingGear() const { return gears[0].load(); }
    bool isFilled() const { return filled; }
    bool isSwapPending() const { return swapState.load() == swapRequested; }
    // Message thread: a swap the next block makes, a panel clear it waits for, and what the
    // newest gear has not finished.
    PendingWork getPendingWork() const;
    int getReplacedGearCount() const { return replacedGears.size(); }

    void paint (juce::Graphics& g) override;
    // A built panel follows the slot's size.
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    // A panel asked for before the slot had a parent is built once it has one.
    void parentHierarchyChanged() override { handleWake(); }

    juce::NamedValueSet keptStates;
    juce::ThreadPool* pool = nullptr;
    std::atomic<bool> rebuildPending { false };
    std::atomic<bool> repaintPending { false };
    juce::Image backgroundImage;
    std::atomic<bool> clearingPanel { false };
    juce::OwnedArray<juce::Component> retiredWidgets;
    juce::OwnedArray<juce::Component> retiredEditors;
    // The gear's own panel while this slot shows it (the gear owns it until clearGUI retires it).
    juce::Component* shownEditor = nullptr;
    std::atomic<int> oversampling { 0 };
    std::function<void (juce::NamedValueSet)> gearInfoCallback;
    bool filled = false;
    int dragIndex = -1;

    bool panelBuilt = false;
    juce::String layoutText;
    float panelScale = 1.0f;
    juce::Array<juce::Rectangle<int>> widgetBounds;
    juce::Rectangle<int> backgroundBounds;
    // The background rectangle in layout units, kept for laying the panel out again.
    juce::Rectangle<int> layoutBackgroundBounds;
    ComponentLayout layout;
    juce::OwnedArray<juce::Component> widgets;
    KorvaneGUI::Widgets::PopupManager* popupManager = nullptr;
    // Told the gear's name when no enclosing component is a VessimoCommunicator (the amp slot
    // tells the editor's footer).
    VessimoCommunicator* communicator = nullptr;
    juce::dsp::ProcessSpec lastSpec { 44100.0, 512, 2 };
    const bool draggable;
    std::atomic<bool> isOn { true };
    juce::Value onValue { juce::var (true) };
    juce::Value powerLink { juce::var (true) };
    PresetManagerHelper* presetHelper = nullptr;
    std::atomic<int> bpm { 120 };
    GraphicsStore* graphics = nullptr;

private:
    void valueChanged (juce::Value& value) override;
    // The newest gear's "power" parameter, heard at once from any thread (its value tree, which
    // powerLink refers to, follows on a timer): isOn changes with the parameter.
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    // Message thread: listens to parameter (null: none) in place of the one before.
    void followPowerParameter (juce::RangedAudioParameter* parameter);
    // On as the value tree reads it: a plain value that is not 0.
    static bool isPowerValueOn (const juce::RangedAudioParameter& parameter, float normalisedValue) noexcept
    {
        return parameter.convertFrom0to1 (normalisedValue) != 0.0f;
    }
    std::atomic<juce::RangedAudioParameter*> powerParameter { nullptr };
    // Message thread, woken by the audio thread's or the gear's requests: rebuilds or repaints.
    void handleWake() override;
    void requestRebuild() noexcept;
    void requestRepaint() noexcept;
    void restoreGearState (GearProcessor& gear, const juce::ValueTree& state);
    void deleteRetired();
    void tellTileName();
    void layOutPanel();
    // Set while a mirror of the gear's power into onValue awaits its own change notification.
    bool onValueEchoPending = false;

    // Swap hand-shake between setGear (message thread) and process (audio thread).
    enum SwapState : int { swapIdle = 0, swapRequested = 1, swapInProgress = 2 };
    std::atomic<int> swapState { swapIdle };
    void cancelSwapRequest();

    // Entry 0 plays, entry 1 is the standby the next swap brings in. Fixed storage so the
    // audio thread never sees the array itself change.
    std::array<std::atomic<GearProcessor*>, 2> gears {};
    juce::OwnedArray<GearProcessor> replacedGears;
    std::atomic<GearProcessor*> newestGear { nullptr };
    GearProcessor* swappedInGear = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vessimo)
};
} // namespace Vessimov2
