/*
 * Builds the cab loader panel over one processor. Each control's parameter is looked up by ID in
 * the manager's value tree state and bound to its knob, combo box, button, the cabinet box's
 * microphone or the microphone list; an ID with no parameter leaves its control unbound. The mic
 * arrows step the list instead of binding to a parameter. resized places fixed controls along the
 * top, a seven-column knob row at the bottom and the list at the right edge. A dropped pack is
 * handed to the nearest main editor above.
 */
#include "cabinet/Cab3DComponent.h"
#include "cabinet/CabLoader.h"
#include "base/EditorInterfaces.h"
#include "toolkit/ParameterBinding.h"

Cab3DComponent::Cab3DComponent (Cab3DDSP::Cab3DInternalProcessor& p)
    : processor (p),
      cabBox (p.model),
      micSelector (cabBox.mic)
{
    auto& manager = *processor.parameters.getManager();
    auto parameter = [&manager] (const char* id) { return manager.valueTreeState.getParameter (id); };

    addAndMakeVisible (cabBox);
    if (auto* x = parameter ("x"))
        if (auto* y = parameter ("y"))
            cabBox.mic.setParameters (*x, *y);

    // Arc modes: high-pass from the start, low-pass to the end, pan and level from the centre.
    const std::array<std::pair<KorvaneGUI::Widgets::VectorKnob*, const char*>, 7> knobs {
        { { &highPassKnob, "highpass" },
          { &lowPassKnob, "lowpass" },
          { &panKnob, "pan" },
          { &impactKnob, "impact" },
          { &levelKnob, "level" },
          { &distanceKnob, "distance" },
          { &roomKnob, "room" } }
    };
    // Paired by index with knobs above, so the two arrays must keep the same order; this order is
    // independent of the row order knobRow gives to resized.
    const std::array<int, 7> arcModes { 0, 2, 1, 0, 1, 0, 0 };
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& [knob, id] = knobs[i];
        knob->arcMode = arcModes[i];
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        addAndMakeVisible (*knob);
        if (auto* param = parameter (id))
            attachSliderToParameter (*knob, *param, id, &manager);
    }
    for (auto* caption : captionRow())
        addAndMakeVisible (*caption);

    addAndMakeVisible (micSelector);
    if (auto* mic = parameter ("mic"))
        micSelector.setParameter (*mic);
    // The same "is45" parameter is also bound to angleButton below, so either control changes the
    // pictures the list shows.
    if (auto* angle = parameter ("is45"))
        micSelector.setParameter45 (*angle);

    algorithmBox.setImages ("DownIcon.png", {}, 4, 0, 0, 1.0f, 2);
    algorithmBox.setItemsFromText ("IMPACT I;IMPACT II;IMPACT III;IMPACT IV;IMPACT V;IMPACT VI");
    // Selected without notification, so setting the first item fires no change handling before the
    // parameter is attached.
    algorithmBox.setSelectedId (1, juce::dontSendNotification);
    roomBox.setImages ("DownIcon.png", {}, 4, 0, 0, 1.0f, 2);
    roomBox.setItemsFromText ("Empty Garage;Untreated Room;Cave;Drum Room;Bath;Concert Hall;Subway;Old Factory");
    roomBox.setSelectedId (1, juce::dontSendNotification);
    for (auto [box, id] : { std::pair { &algorithmBox, "impactalgo" }, std::pair { &roomBox, "roomalgo" } })
    {
        addAndMakeVisible (*box);
        if (auto* param = parameter (id))
            attachComboBoxToParameter (*box, *param, id, &manager);
    }

    for (auto [button, id] : { std::pair { &angleButton, "is45" }, std::pair { &phaseButton, "phase" },
                               std::pair { &legacyButton, "legacy" } })
    {
        addAndMakeVisible (*button);
        if (auto* param = parameter (id))
            button->attachToParameter (*param, id, &manager);
    }
    for (auto [button, direction] : { std::pair { &nextMicButton, 1 }, std::pair { &previousMicButton, -1 } })
    {
        button->setClickingTogglesState (false);
        // A structured binding cannot be captured directly in C++17, hence the init capture; step
        // wraps around, so the previous arrow on the first microphone goes to the last.
        button->onClick = [this, direction = direction] { micSelector.step (direction); };
        addAndMakeVisible (*button);
    }

    // refresh consumes the model's one-shot flag, so this acts only if the flag was set again
    // after the cabinet box's own constructor took it.
    cabBox.refresh(); // a cabinet applied before the view was made shows at once
}

Cab3DComponent::~Cab3DComponent() = default;

void Cab3DComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // Called before any early return, so a refused drop still ends the drag state.
    endDrag();
    if (files.isEmpty())
        return;
    // Only the first dropped file counts; a relative path becomes the empty File and is refused
    // below.
    const juce::File file (juce::File::isAbsolutePath (files[0]) ? juce::File (files[0]) : juce::File());
    // The extension test ignores case, so "Pack.KVCABPACK" is accepted; folders and other types do
    // nothing.
    if (file == juce::File() || file.isDirectory() || file.getFileExtension().toLowerCase() != ".kvcabpack")
        return;
    // Walks up the parents to the nearest MainEditor; with none above, the drop is ignored.
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* editor = dynamic_cast<KorvaneGUI::Widgets::MainEditor*> (c))
        {
            editor->installFile (file.getFullPathName());
            return;
        }
}

void Cab3DComponent::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff282628).withAlpha (0.6941f).withMultipliedBrightness (1.2f));
    g.fillRoundedRectangle (r.getX() + 1.0f, r.getY() + 5.0f, r.getWidth() - 2.0f, r.getHeight() - 10.0f, 4.0f);
    g.setColour (juce::Colour (0xff424143).withAlpha (0.65f));
    g.drawRoundedRectangle (r.getX(), r.getY() + 4.0f, r.getWidth(), r.getHeight() - 8.0f, 7.0f, 2.0f);
}

void Cab3DComponent::paintOverChildren (juce::Graphics& g)
{
    if (dragOver)
        paintDropVeil (g, getLocalBounds(), "Drag a .kvcabpack to install 3D Cab Packs");
}

void Cab3DComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    // Centred in the width left of the 96 px right column: W = 600 gives 504 / 2 - 127 = 125, so
    // the 254 px box spans 125..379.
    cabBox.setBounds ((W - 96) / 2 - 127, 24, 254, 278);
    angleButton.setBounds (4, 8, 24, 28);
    algorithmBox.setBounds (32, 8, 88, 28);
    roomBox.setBounds (124, 8, 132, 28);
    phaseButton.setBounds (260, 8, 24, 28);
    legacyButton.setBounds (288, 8, 24, 28);

    // Seven equal columns over the width less 16; W = 600 gives 83 px each, and a narrow width
    // clamps at 0.
    const int column = juce::jmax (0, (W - 16) / 7);
    const auto knobs = knobRow();
    const auto captions = captionRow();
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        // Each 39 px knob sits near its column's centre: k = 2 with column 83 gives x = 166 + 41 -
        // 11 = 196, with the top 65 px above the bottom.
        const juce::Rectangle<int> knob ((int) k * column + column / 2 - 11, H - 65, 39, 43);
        knobs[k]->setBounds (knob);
        // Captions overlap the knob's bottom 8 px and are widened on each side by 12 px for the
        // first, 0 for the last and 4 for the rest.
        const int widen = k == 0 ? 12 : (k == knobs.size() - 1 ? 0 : 4);
        captions[k]->setBounds (knob.getX() - widen, knob.getBottom() - 8, knob.getWidth() + 2 * widen, 26);
    }

    // The list fills a 102 px strip at the right edge and ends 95 px above the bottom; the arrows
    // share the 28 px under it, each half its width less 8.
    micSelector.setBounds (W - 104, 10, 102, H - 105);
    const auto s = micSelector.getBounds();
    previousMicButton.setBounds (s.getX() + 4, s.getBottom() + 2, s.getWidth() / 2 - 8, 28);
    nextMicButton.setBounds (s.getX() + s.getWidth() / 2 + 4, s.getBottom() + 2, s.getWidth() / 2 - 8, 28);
}
