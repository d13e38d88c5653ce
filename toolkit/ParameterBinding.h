#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include "base/ParameterManager.h"
#include "toolkit/Buttons.h"
#include "toolkit/ComboBoxes.h"
#include "toolkit/Knob.h"

// Binding of panel widgets to parameters. Each helper stores the manager (may be null) and the
// id in the widget, replaces the widget's attachment by a new one on the parameter and, with a
// manager, takes the widget's automation slot from the manager.

// Knobs and three-position switches. The knob also takes the parameter's current value.
void attachSliderToParameter (KorvaneGUI::Widgets::Knob& knob, juce::RangedAudioParameter& parameter,
                              const juce::String& parameterId, KorvaneBase::ParameterManager* manager);

void attachToggleToParameter (KorvaneGUI::Widgets::Toggle& toggle, juce::RangedAudioParameter& parameter,
                              const juce::String& parameterId, KorvaneBase::ParameterManager* manager);

// Item ids of the box, from 1, are the parameter's choices in order.
void attachComboBoxToParameter (KorvaneGUI::Widgets::ComboBox& box, juce::RangedAudioParameter& parameter,
                                const juce::String& parameterId, KorvaneBase::ParameterManager* manager);

// Binds, in order, every widget whose component ID is one of the manager's parameter ids and
// names a parameter of its value tree state: knobs and switches, toggles and hot spots. Ids that
// name no parameter (the document's other types), widgets of other kinds and a null manager bind
// nothing. Returns the number of widgets bound.
int bindWidgetsToParameters (const juce::OwnedArray<juce::Component>& widgets, KorvaneBase::ParameterManager* manager);
