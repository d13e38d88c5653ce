/*
 * Holds the optional clipping pair of the clipping pedals. A pedal built without one leaves
 * clipper null, and every helper here then does nothing, so subclasses can call them whatever
 * their kind.
 */
#include "gear/effects/ClipperPedal.h"

ClipperPedal::ClipperPedal (const EffectModel& model, bool hasClipper) : EffectGear (model)
{
    if (hasClipper)
        clipper = std::make_unique<Clipper>();
}

void ClipperPedal::setClipper (ClippingBlock::Setting setting, float value) noexcept
{
    if (clipper != nullptr)
        for (auto* block : clipper->blocks)
            block->setParameter (setting, value);
}

// Settings are sent one at a time in the list's order.
void ClipperPedal::setClipper (std::initializer_list<ClipperSetting> settings) noexcept
{
    for (const auto& s : settings)
        setClipper (s.setting, s.value);
}

void ClipperPedal::setEffectOversampling (int choice)
{
    if (clipper != nullptr)
        clipper->setFactor (choice);
}

void ClipperPedal::prepareClipper (const juce::dsp::ProcessSpec& spec)
{
    if (clipper != nullptr)
        clipper->prepare (spec);
}

void ClipperPedal::processClipper (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (clipper != nullptr)
        clipper->process (context);
}
