/*
 * Connects panel widgets to parameters through JUCE's parameter attachments. Each attach helper
 * drops the widget's old attachment, records the manager and id on the widget, then builds a new
 * attachment. bindWidgetsToParameters picks the helper by the widget's concrete type.
 */
#include "toolkit/ParameterBinding.h"

using namespace KorvaneGUI::Widgets;

void attachSliderToParameter (Knob& knob, juce::RangedAudioParameter& parameter, const juce::String& parameterId,
                              KorvaneBase::ParameterManager* manager)
{
    // Resetting before building the new attachment means the old one never listens alongside the
    // new one.
    knob.attachment.reset();
    knob.parameterManager = manager;
    knob.parameterId = parameterId;
    // A null undo manager means changes made through the knob are not recorded for undo.
    knob.attachment = std::make_unique<juce::SliderParameterAttachment> (parameter, knob, nullptr);
    // getValue is normalised to 0..1; convertFrom0to1 maps it to the parameter's real range for
    // the slider, and the change is announced asynchronously.
    knob.setValue (parameter.convertFrom0to1 (parameter.getValue()), juce::sendNotificationAsync);
    if (manager != nullptr)
        knob.automationSlot = manager->getNumberForId (parameterId);
}

void attachToggleToParameter (Toggle& toggle, juce::RangedAudioParameter& parameter, const juce::String& parameterId,
                              KorvaneBase::ParameterManager* manager)
{
    toggle.attachment.reset();
    toggle.setBinding (manager, parameterId);
    toggle.attachment = std::make_unique<juce::ButtonParameterAttachment> (parameter, toggle, nullptr);
    // Pushes the parameter's current value into the button straight away instead of waiting for
    // the next change.
    toggle.attachment->sendInitialUpdate();
}

void attachComboBoxToParameter (KorvaneGUI::Widgets::ComboBox& box, juce::RangedAudioParameter& parameter,
                                const juce::String& parameterId, KorvaneBase::ParameterManager* manager)
{
    box.attachment.reset();
    box.setBinding (manager, parameterId);
    box.attachment = std::make_unique<juce::ComboBoxParameterAttachment> (parameter, box, nullptr);
    box.attachment->sendInitialUpdate();
}

int bindWidgetsToParameters (const juce::OwnedArray<juce::Component>& widgets, KorvaneBase::ParameterManager* manager)
{
    if (manager == nullptr)
        return 0;

    int bound = 0;
    for (auto* widget : widgets)
    {
        const auto id = widget->getComponentID();
        // Two checks: the id must be listed by the manager and must also resolve in its value tree
        // state.
        if (! manager->parameterIds.contains (id))
            continue;
        auto* parameter = manager->valueTreeState.getParameter (id);
        if (parameter == nullptr)
            continue;

        if (auto* knob = dynamic_cast<Knob*> (widget))
            attachSliderToParameter (*knob, *parameter, id, manager);
        else if (auto* toggle = dynamic_cast<Toggle*> (widget))
            attachToggleToParameter (*toggle, *parameter, id, manager);
        else if (auto* spot = dynamic_cast<HotSpot*> (widget))
            spot->attachToParameter (*parameter, id, manager);
        else
            continue;
        ++bound;
    }
    return bound;
}
