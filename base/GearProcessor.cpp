/*
 * Gives every gear processor the fixed stereo bus layout, and defines the empty gear, whose
 * parameter set holds only a power switch that starts on.
 */
#include "base/GearProcessor.h"
#include "base/BuiltInLayouts.h"

namespace ModellingDSP
{
ProcessorBase::ProcessorBase()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}
} // namespace ModellingDSP

static const char* blankParameterDocument =
    R"(<Parameters><parameter id="power" min="0" max="1" default="1" label="Pawerewrameter 2" type="int"/></Parameters>)";

// The set is named "none" and is built from the document above when the gear is made.
BlankFXProcessor::BlankFXProcessor() : parameters (*this, "none", blankParameterDocument)
{
}

juce::String BlankFXProcessor::getLayoutXml()
{
    return BuiltInLayouts::find (BuiltInLayouts::emptyGearLayout);
}
