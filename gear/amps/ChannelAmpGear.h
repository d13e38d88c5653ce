#pragma once
// What the channel amps (Grallow, Thrennic, Seltharn, Ammerlin, Kettrix, Quenlow) share
// beyond the amp frame: their channels start from the values of the parameter set, and
// the power section of their channel engines.
#include "gear/amps/AmpGearFrame.h"
#include "dsp/AmpChannelGeneric.h"

class ChannelAmpGear : public AmpGearFrame
{
protected:
    using AmpGearFrame::AmpGearFrame;

    // Hands the present value of every parameter (the document defaults at construction)
    // to handleParameter, except "power", the automation slots and the ids that select a
    // channel, so that the channels play what the panel shows from the first block. Call
    // after attachParameters().
    void startAtParameterValues (std::initializer_list<const char*> channelSelectors);
};

namespace ChannelEngine
{
// The power section of a channel engine: the power amps driven by the channel's mapped
// master with the makeup that cancels it, then the master boost. Audio thread.
void runPowerSection (ModellingDSP::GenericAmpChannel& channel,
                      const juce::dsp::ProcessContextReplacing<float>& context);

// A knob range from its start, end and skew.
struct RangeData
{
    float start, end, skew;
    juce::NormalisableRange<float> make() const { return { start, end, 0.0f, skew }; }
};

// The data of a channel voiced on the generic engine's blocks (its bass range is 0..1 linear).
struct Voicing
{
    const char* name;  // the channel's getName
    const char* table; // its character table
    int stages;        // tube stages built and run
    float inputGain, outputGain, masterBoostDb;
    RangeData gain, master, presence, depth, mid, treble;
    float tube[10];      // Tube settings of every stage, in the order applyVoicing lists them
    float tone[9];       // ToneStack settings 0 to 8
    float power[6];      // PowerAmp settings, in the order applyVoicing lists them
    float initialMaster; // the master knob the channel is built at
};

// Writes the voicing into the channel (gains, ranges, block settings, the master boost
// above mid travel, the master-linked tone-stack weight up to 0.2), then sets gain, bass,
// mid, treble and presence to 5 and master to the voicing's value through the channel's
// own parameterChanged.
void applyVoicing (ModellingDSP::GenericAmpChannel& channel, const Voicing& voicing);

using ModellingDSP::KorvaneDSP::BlockSetting;

// Sends a block's settings, in order, to a block or a pair of blocks.
template <typename Target, typename Block, size_t N>
void send (Target& target, const BlockSetting<Block> (&settings)[N])
{
    for (const auto& s : settings)
        target.setParameter (s.setting, s.value);
}
} // namespace ChannelEngine
