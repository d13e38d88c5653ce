#pragma once
// The BRUMHAL pedals: a fixed input gain, the first response of their character table, a
// "tight" low shelf, the clipping pair, the second response and presence, bass and treble
// shelves. The Overdrive's "pres" blends clean signal into the clipper instead of a presence
// shelf; the Boost has no clipper and a higher input gain.
#include "gear/effects/ClipperPedal.h"
#include "dsp/PrePostConvolution.h"

class BrumhalPedal : public ClipperPedal
{
public:
    enum class Kind { distortion, overdrive, boost };

    BrumhalPedal (const EffectModel& model, Kind kind);
    ~BrumhalPedal() override;

    static float driveFor (float value) noexcept;

    Kind getKind() const noexcept { return kind; }
    const ModellingDSP::KorvaneDSP::ToneSection& getPresenceSection() const noexcept { return presenceSection; }

protected:
    void handleParameter (const juce::String& parameterId, float value) override;
    void processEffect (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareEffect (const juce::dsp::ProcessSpec& spec) override;

private:
    const Kind kind;
    ModellingDSP::KorvaneDSP::ToneSection tightSection, presenceSection, bassSection, trebleSection;
    PrePostConvolution convolution;
};

class BrumhalDistortionProcessor : public BrumhalPedal
{
public:
    explicit BrumhalDistortionProcessor (const EffectModel& model) : BrumhalPedal (model, Kind::distortion) {}
};

class BrumhalOverdriveProcessor : public BrumhalPedal
{
public:
    explicit BrumhalOverdriveProcessor (const EffectModel& model) : BrumhalPedal (model, Kind::overdrive) {}
};

class BrumhalBoostProcessor : public BrumhalPedal
{
public:
    explicit BrumhalBoostProcessor (const EffectModel& model) : BrumhalPedal (model, Kind::boost) {}
};
