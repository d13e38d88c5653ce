#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include "base/MessageWaker.h"

namespace KorvaneBase
{
// One (parameter id, automation slot) assignment; slot 0 means none.
struct AutomationSlotEntry
{
    juce::String parameterId;
    int slot = 0;
};

// A parameter set built from a parameter document, followed by the eighteen automation
// parameters "Automation1".."Automation18".
//
// The state tree (valueTreeState.state) follows the parameters without JUCE's polling timer:
// a change wakes the message thread (MessageWaker), which writes the values into the tree.
class ParameterManager : private MessageWaker::Client, private juce::AudioProcessorParameter::Listener
{
    // Declared first: the parameters may call this set's listener while the tree is made.
    // Without a message thread to wake, JUCE's own timer keeps the tree.
    std::atomic<bool> treeFollowsWakes { false };
    std::atomic<bool> treeFlushPending { false };

public:
    static constexpr int numAutomationSlots = 18;

    ParameterManager (juce::AudioProcessor& owner, const juce::String& name, const juce::String& parameterDocument);
    ~ParameterManager();

    juce::StringArray parameterIds;
    juce::StringArray parameterLabels;
    juce::AudioProcessorValueTreeState valueTreeState;

    void setAutomationSlot (const AutomationSlotEntry& entry);
    int getNumberForId (const juce::String& parameterId) const;
    juce::String getAutomationDataText() const;
    void setAutomationDataFromText (const juce::String& text);

    // Moves every parameter assigned to the slot to the given normalised value (0..1).
    // Safe on the audio thread: parameters are set through setValueFromAnyThread.
    void setAutomationValue (int slot, float value);

    // Sets one of this set's parameters to a normalised value. On the message thread: as
    // setValueNotifyingHost. On any other thread (MIDI on the audio thread) it takes none of
    // JUCE's listener locks, which a panel moving the same knob holds while its listeners
    // run: the value and the owner's sound (its parameterChanged) change at once, and the
    // listeners (host, panel, state tree) hear of it when the message thread wakes for it
    // (MessageWaker). Allocates nothing, takes no lock.
    void setValueFromAnyThread (juce::RangedAudioParameter& parameter, float normalised);

    // Tells the listeners of the changes setValueFromAnyThread left for the message thread,
    // then writes changed values into the state tree. Message thread.
    void deliverPendingNotifications();

    // True while a parameter change waits to be written into the state tree.
    bool isTreeFlushPending() const noexcept { return treeFlushPending.load(); }

    juce::Array<AutomationSlotEntry> getAutomationSlots() const;

    const juce::String& getName() const { return name; }

    // Parses a parameter document into a layout and the two lists (exposed for tests). A
    // listener given is added to every parameter as it is made.
    static juce::AudioProcessorValueTreeState::ParameterLayout parseDocument (
        const juce::String& document, juce::StringArray& ids, juce::StringArray& labels,
        juce::AudioProcessorParameter::Listener* listener = nullptr);

private:
    juce::String name;
    juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (const juce::String& document);

    // Entries are replaced whole and published to readers on any thread without a lock:
    // writers (message thread) build a new list and swap it in; the previous list is kept
    // alive until the next write so a concurrent reader never sees freed memory.
    struct SlotList
    {
        std::vector<AutomationSlotEntry> entries;
        // Parallel to entries: the parameter each entry names (null when none).
        std::vector<juce::RangedAudioParameter*> params;
    };
    std::unique_ptr<SlotList> lists[3];
    std::atomic<int> current { 0 };
    int writeIndex = 0;

    void publish (std::vector<AutomationSlotEntry> entries);
    void handleWake() override { deliverPendingNotifications(); }

    // Any thread: a parameter of this set changed; its tree value awaits the message thread.
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}

    // The message thread's id when this set was made (null without a message manager).
    juce::Thread::ThreadID messageThread = nullptr;
    // The owner when it listens to its parameters (its parameterChanged drives the sound).
    juce::AudioProcessorValueTreeState::Listener* ownerListener = nullptr;
    juce::Array<juce::AudioProcessorParameter*> ownerParameters;
    // Per parameter of the owner (by index): a change awaits its notification.
    std::unique_ptr<std::atomic<bool>[]> notificationPending;
    std::atomic<bool> anyNotificationPending { false };
    const SlotList& readList() const { return *lists[current.load (std::memory_order_acquire)]; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterManager)
};
} // namespace KorvaneBase
