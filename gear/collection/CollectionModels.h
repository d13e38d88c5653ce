#pragma once
// The sixty-one collection models (fifty-one amps, ten pedals) as rows of data: what each
// model's engine holds once it is built. One row per model, in list order; the gear and
// its engine read them, nothing else varies between models.
#include "dsp/InputCap.h"
#include "dsp/PowerAmp.h"
#include "dsp/ToneStack.h"
#include "dsp/Tube.h"

namespace Collection
{
// Which parts of the generic channel a model runs.
enum class ModelForm {
    generic,        // character table and tube cascade
    gainStagesOnly, // neither convolution nor tube cascade
    noConvolution,  // tube cascade without the character table
    noTubes         // character table without the tube cascade
};

// Whether a form runs the character table's convolutions, and the tube cascade.
inline bool runsConvolution (ModelForm form) noexcept
{
    return form == ModelForm::generic || form == ModelForm::noTubes;
}

inline bool runsTubes (ModelForm form) noexcept
{
    return form == ModelForm::generic || form == ModelForm::noConvolution;
}

// A knob range: start, end and the skew that puts the stated centre at mid travel (1: linear).
// A range that is not set keeps the engine default.
struct KnobRange
{
    bool set = false;
    float start = 0.0f, end = 1.0f, skew = 1.0f;
};

enum KnobRangeIndex {
    gainRange,
    gain2Range,
    masterRange,
    presenceRange,
    depthRange,
    bassRange,
    midRange,
    trebleRange,
    numKnobRanges
};

using ModellingDSP::KorvaneDSP::InputCap;
using ModellingDSP::KorvaneDSP::PowerAmp;
using ModellingDSP::KorvaneDSP::ToneStack;
using ModellingDSP::KorvaneDSP::Tube;

// A block setting by the block's own setting name: a name of another block, or a bare number,
// does not compile.
using ModellingDSP::KorvaneDSP::BlockSetting;

// A constant list of one block's settings, sent in order.
template <typename Block>
class BlockSettings
{
public:
    constexpr BlockSettings() = default;
    template <size_t n>
    constexpr BlockSettings (const BlockSetting<Block> (&list)[n]) : first (list),
                                                                     count ((int) n)
    {
    }

    constexpr const BlockSetting<Block>* begin() const noexcept { return first; }
    constexpr const BlockSetting<Block>* end() const noexcept { return first + count; }
    constexpr int size() const noexcept { return count; }

private:
    const BlockSetting<Block>* first = nullptr;
    int count = 0;
};

// A tube setting of one stage (both tubes), sent after the every-stage ones.
struct StageSetting
{
    int stage = 0;
    Tube::Setting setting = Tube::Setting::biasAmount;
    float value = 0.0f;
};

// The model's panel: the layout document tools/panelgen writes to resources/layouts/collection.
struct PanelRow
{
    const char* background = "";      // image path below the panel kind's image folder
    bool backgroundAttribute = false; // the background element carries background="AmpPanel" too
    bool fat = false;                 // knobs read as a ten-column grid of frames
    const char* toggle = "";          // power toggle "x y w h image"
    int togglePosition = 0;           // knobs written before the toggle
    const char* knobs = "";           // "id x y w h image; ..." in document order
};

// A model as its engine holds it once built; the defaults are the engine's.
struct ModelRow
{
    static constexpr int maxStageSettings = 2;

    const char* displayName = ""; // as listed, blanks included
    bool pedal = false;
    ModelForm form = ModelForm::generic;
    int tubeStages = 0;
    int firstLength = 1024; // taps of the first response used
    float inputGain = 1.0f, interStageGain = 1.0f, outputGain = 1.0f;
    float masterBoostStart = 0.5f, masterBoostDb = 7.8f, masterToneLink = 0.0f;
    int toneStackEnabled = 1, powerAmpEnabled = 1;
    float masterBend = 0.0f; // above mid travel the master knob rises by this much per 5 (0: straight)
    KnobRange ranges[numKnobRanges] {};
    BlockSettings<Tube> tubeEveryStage {};
    StageSetting tubeSingleStages[maxStageSettings] {};
    int numTubeSingleStages = 0;
    BlockSettings<ToneStack> toneStack {};
    BlockSettings<PowerAmp> powerAmp {};
    BlockSettings<InputCap> inputCap {};
    PanelRow panel {}; // pedal panel (291 x 475) or amp panel (922 x 518), as "pedal" says
};

extern const ModelRow models[];
extern const int modelCount; // 61: the amps first, then the pedals

// What the model's getName returns: the display name without blanks.
juce::String nameText (const ModelRow& row);

// The model's character table: "Collection" and its name text; empty for the forms that run
// no convolution.
juce::String tableName (const ModelRow& row);

// The row of this display name (exact, case-sensitive), or null.
const ModelRow* findModel (const juce::String& displayName);

// The display names of the amps or of the pedals, in list order.
juce::StringArray displayNames (bool pedals);
} // namespace Collection
