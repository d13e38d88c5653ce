#pragma once
// The cab loader's panel: the cabinet box with its microphone, the microphone list with its
// arrows, the angle, algorithm, room, polarity and legacy controls and seven knobs. A dropped
// cabinet pack goes to the main editor's installer.
#include "cabinet/Cab3DWidgets.h"
#include "toolkit/Buttons.h"
#include "toolkit/ComboBoxes.h"
#include "toolkit/FileDropTarget.h"
#include "toolkit/Meters.h"
#include "toolkit/VectorKnob.h"
#include <array>

namespace Cab3DDSP
{
class Cab3DInternalProcessor;
}

class Cab3DComponent : public juce::Component, public FileDropTarget
{
public:
    explicit Cab3DComponent (Cab3DDSP::Cab3DInternalProcessor& processor);
    ~Cab3DComponent() override;

    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    Cab3DDSP::Cab3DInternalProcessor& processor;
    Cab3DBox cabBox;
    KorvaneGUI::Widgets::VectorKnob highPassKnob, lowPassKnob, panKnob, impactKnob, levelKnob, distanceKnob, roomKnob;
    KorvaneGUI::Widgets::TextLabel highPassLabel { "HP", juce::Justification::centred, 14 },
        lowPassLabel { "LP", juce::Justification::centred, 14 }, panLabel { "PAN", juce::Justification::centred, 14 },
        impactLabel { "IMPACT", juce::Justification::centred, 14 },
        levelLabel { "LEVEL", juce::Justification::centred, 14 },
        distanceLabel { "DISTANCE", juce::Justification::centred, 14 },
        roomLabel { "ROOM", juce::Justification::centred, 14 };
    MicSelector micSelector;
    KorvaneGUI::Widgets::ComboBox algorithmBox, roomBox;
    KorvaneGUI::Widgets::Button angleButton { "Icon45.png", 1, 0.7f, true, {}, 1 };
    KorvaneGUI::Widgets::Button phaseButton { "PhaseIcon.png", 0, 0.7f, true, {}, 1 };
    KorvaneGUI::Widgets::Button legacyButton { "LegacyIcon.png", 0, 0.7f, true, {}, 1 };
    KorvaneGUI::Widgets::Button nextMicButton { "ArrowF.png", 1, 0.7f, false, {}, 1 };
    KorvaneGUI::Widgets::Button previousMicButton { "ArrowB.png", 1, 0.7f, false, {}, 1 };

    // The knobs in their row order (distance, room, high-pass, low-pass, pan, impact, level)
    // with their captions.
    std::array<KorvaneGUI::Widgets::VectorKnob*, 7> knobRow()
    {
        return { &distanceKnob, &roomKnob, &highPassKnob, &lowPassKnob, &panKnob, &impactKnob, &levelKnob };
    }
    std::array<KorvaneGUI::Widgets::TextLabel*, 7> captionRow()
    {
        return { &distanceLabel, &roomLabel, &highPassLabel, &lowPassLabel, &panLabel, &impactLabel, &levelLabel };
    }

private:
    JUCE_DECLARE_NON_COPYABLE (Cab3DComponent)
};
