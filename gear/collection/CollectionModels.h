#pragma once
// The sixty-one collection models (fifty-one amps, ten pedals) as rows of data: what each
// model's engine holds once it is built. One row per model, in list order; the gear and
// its engine read them, nothing else varies between models.
#include <juce_core/juce_core.h>

namespace Collection
{
// Which parts of the generic channel a model runs.
enum class ModelForm {
    generic,        // character table and tube cascade
    gainStagesOnly, // neither convolution nor tube cascade
    noConvolution,  // tube cascade without the character table
    noTubes         // character table without the tube cascade
};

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

// The model's panel: the layout document tools/panelgen writes to resources/layouts/collection.
struct PanelRow
{
    const char* background;   // image path below the panel kind's image folder
    bool backgroundAttribute; // the background element carries background="AmpPanel" too
    bool fat;                 // knobs read as a ten-column grid of frames
    const char* toggle;       // power toggle "x y w h image"
    int togglePosition;       // knobs written before the toggle
    const char* knobs;        // "id x y w h image; ..." in document order
};

struct ModelRow
{
    const char* displayName; // as listed, blanks included
    const char* nameText;    // what the model's getName returns
    bool pedal;
    ModelForm form;
    const char* table; // character table name (empty without a table)
    int tubeStages;
    int firstLength; // taps of the first response used
    float inputGain, interStageGain, outputGain, masterBoostStart, masterBoostDb, masterToneLink;
    int toneStackEnabled, powerAmpEnabled;
    float masterBend; // above mid travel the master knob rises by this much per 5 (0: straight)
    KnobRange ranges[numKnobRanges];
    // Block settings as "index value; index value; ...". Single tube stages: "stage n: index value; ...".
    const char* tubeEveryStage;
    const char* tubeSingleStages;
    const char* toneStack;
    const char* powerAmp;
    const char* inputCap;
    PanelRow panel; // pedal panel (291 x 475) or amp panel (922 x 518), as "pedal" says
};

extern const ModelRow models[];
extern const int modelCount; // 61: the amps first, then the pedals

// The row of this display name (exact, case-sensitive), or null.
const ModelRow* findModel (const juce::String& displayName);

// The display names of the amps or of the pedals, in list order.
juce::StringArray displayNames (bool pedals);
} // namespace Collection
