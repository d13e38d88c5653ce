// The settings of every collection model, one row each, in list order (amps 1 to 51, then
// pedals 1 to 10). A row names what its model changes from the engine defaults; the block
// settings are lists by the blocks' own setting names, each list named after the first model
// that uses it.
#include "gear/collection/CollectionModels.h"

namespace Collection
{
namespace
{
// A model row built by name: each call returns the row with one more value.
class Model
{
    // The setters that the named ones below call come first: clang instantiates a constexpr
    // template where it is called and refuses it in a constant expression when its body came later.
    template <typename Field>
    constexpr Model set (Field ModelRow::*field, Field value) const
    {
        // Works on a copy and leaves the Model it was called on unchanged. Each chained call in
        // the table starts from the previous call's result, so values build up left to right, and
        // a setter named twice keeps its last value.
        Model m = *this;
        // Field is deduced from both the member pointer and the value, so the two must agree
        // exactly. powerAmpOff's literal 0 compiles only because powerAmpEnabled is an int, and
        // the float setters need float fields.
        m.row.*field = value;
        return m;
    }

    // Same copy-and-write as set, but through the nested panel member, so the panel setters can
    // reach PanelRow fields that ModelRow member pointers cannot name.
    template <typename Field>
    constexpr Model setPanel (Field PanelRow::*field, Field value) const
    {
        Model m = *this;
        m.row.panel.*field = value;
        return m;
    }

    // Shared by the named range setters. knob picks the slot in row.ranges, using the same
    // KnobRangeIndex values that CollectionModel reads back through makeRange.
    constexpr Model range (KnobRangeIndex knob, float start, float end, float skew) const
    {
        Model m = *this;
        // The leading true marks the slot as set. makeRange returns the engine's own range for any
        // slot left unset, and keeps that range's interval even for a set slot.
        m.row.ranges[knob] = { true, start, end, skew };
        return m;
    }

public:
    // Every field but these three keeps ModelRow's initial value until a setter replaces it; amp
    // and pedal are the callers in this file.
    constexpr Model (const char* displayName, bool pedal, int tubeStages)
    {
        row.displayName = displayName;
        row.pedal = pedal;
        // CollectionModel hands this to the engine constructor as its third argument, and it
        // checks single-stage settings against tubes.numStages.
        row.tubeStages = tubeStages;
    }

    // Implicit so that models[] can list chained Model expressions directly; each element is
    // copied out as a plain ModelRow.
    constexpr operator ModelRow() const { return row; }

    // Read by runsConvolution and runsTubes. Marrowby and Mellorin Drive set gainStagesOnly,
    // Mantovel and Mellorin set noConvolution, and Ostrand, Strevin and Brosmere set noTubes.
    // Every other row keeps the initial form.
    constexpr Model form (ModelForm f) const { return set (&ModelRow::form, f); }
    // Passed by CollectionModel to the engine constructor as its second argument. Set to 512 on
    // Harrowmel, Selvor, Ambrith, Tembric, Pellrow, Drummock and on every pedal except Ratchel and
    // Volpin.
    constexpr Model firstLength (int taps) const { return set (&ModelRow::firstLength, taps); }
    // Copied to the engine's inputGain; the five bass amps and all pedals use -100, where the
    // guitar amps stay between -7 and about -0.1.
    constexpr Model inputGain (float g) const { return set (&ModelRow::inputGain, g); }
    // Lands in the engine's postToneGain, not in a field of the same name; set on the eight-stage
    // rows from Sannick to Irrimoth, on Rundell, Blenvor and Kittamar, and on most rows from
    // Trasker on.
    constexpr Model interStageGain (float g) const { return set (&ModelRow::interStageGain, g); }
    // Copied to the engine's outputGain; Mirvis is the only row that never calls it.
    constexpr Model outputGain (float g) const { return set (&ModelRow::outputGain, g); }
    // Becomes the engine's masterThreshold. It is 0.6 on Sannick, Selvor, Ambrith, Tembric,
    // Pellrow and Drummock and 0.25 on Mellorin Drive; other rows keep the initial value.
    constexpr Model masterBoostStart (float m) const { return set (&ModelRow::masterBoostStart, m); }
    // Becomes the engine's masterBoostDb; values run from 2 up to Brevvan's 39.
    constexpr Model masterBoostDb (float db) const { return set (&ModelRow::masterBoostDb, db); }
    // Becomes the engine's toneStackMasterFactor.
    constexpr Model masterToneLink (float a) const { return set (&ModelRow::masterToneLink, a); }
    // Read only by CollectionModel::parameterChanged, which bends master values above 5 when this
    // is positive. Thoranby's 2 turns a knob at 10 into 7, and Lusarn's 1.5 turns it into 6.5.
    // These two are the only rows that set it.
    constexpr Model masterBend (float b) const { return set (&ModelRow::masterBend, b); }
    // Only Mellorin calls this. CollectionModel copies the 0 into powerAmpOn, and Mellorin names
    // no power-amp list either.
    constexpr Model powerAmpOff() const { return set (&ModelRow::powerAmpEnabled, 0); }

    // Knob ranges: start, end, skew.
    constexpr Model gainRange (float s, float e, float k) const { return range (Collection::gainRange, s, e, k); }
    // Each named range setter fills one slot, so the knob runs from start to end under
    // juce::NormalisableRange's skew. trebleRange (0, 1, 1) is linear, while gainRange (0, 23,
    // 0.515836315) gives 23 × 0.5^(1 / 0.5158) ≈ 6.0 at half travel.
    constexpr Model masterRange (float s, float e, float k) const { return range (Collection::masterRange, s, e, k); }
    // Behaves like its neighbours; only the layout differs.
    constexpr Model presenceRange (float s, float e, float k) const
    {
        return range (Collection::presenceRange, s, e, k);
    }
    // Left unset by Mellorin, the bass amps and the pedals, which then keep the engine's depth
    // range.
    constexpr Model depthRange (float s, float e, float k) const { return range (Collection::depthRange, s, e, k); }
    // Only Tembric, Pradis, Fostrum and the five bass amps set it; every other row keeps the
    // engine's bass range.
    constexpr Model bassRange (float s, float e, float k) const { return range (Collection::bassRange, s, e, k); }
    // Unset on the bass amps and pedals; Quillet starts its mid range lowest, at 0.08.
    constexpr Model midRange (float s, float e, float k) const { return range (Collection::midRange, s, e, k); }
    // The pedals set ranges that start below zero, at -0.93, and end at 1.43 or 1.63.
    constexpr Model trebleRange (float s, float e, float k) const { return range (Collection::trebleRange, s, e, k); }

    // The every-stage tube list. The six rows built with zero tube stages never call it, and
    // values added by tubeStage are written after it.
    constexpr Model tubes (BlockSettings<Tube> s) const { return set (&ModelRow::tubeEveryStage, s); }
    // One stage's own tube setting; more than maxStageSettings do not compile.
    constexpr Model tubeStage (int stage, Tube::Setting setting, float value) const
    {
        Model m = *this;
        // Writes the next free slot and then counts it. Pellsworth's one call leaves a count of 1,
        // with slot 0 holding stage 1, inputGain2 and 5.14. The model writes that after
        // pellsworthTubes, so stage 1 gets 5.14 while every other stage keeps that list's 1.0.
        m.row.tubeSingleStages[m.row.numTubeSingleStages++] = { stage, setting, value };
        return m;
    }
    // Every row names a tone-stack list.
    constexpr Model toneStack (BlockSettings<ToneStack> s) const { return set (&ModelRow::toneStack, s); }
    // Mellorin is the only row with no power-amp list; the bass amps and pedals take
    // bypassedPowerAmp.
    constexpr Model powerAmp (BlockSettings<PowerAmp> s) const { return set (&ModelRow::powerAmp, s); }
    // The bass amps and pedals never call this, so only guitar amps pass an input-cap list.
    constexpr Model inputCap (BlockSettings<InputCap> s) const { return set (&ModelRow::inputCap, s); }

    // Sets only PanelRow::background; every row calls it, with a path under a batch or bass folder
    // for most of the later amps.
    constexpr Model panel (const char* background) const { return setPanel (&PanelRow::background, background); }
    // Sets a flag only; Marrowby, Pellsworth, Thoranby, Sannick, Baskerel and Mantovel call it.
    constexpr Model backgroundAttribute() const { return setPanel (&PanelRow::backgroundAttribute, true); }
    // Norvast is the only row that calls it.
    constexpr Model fatKnobs() const { return setPanel (&PanelRow::fat, true); }
    // The power toggle "x y w h image", written after this many knobs.
    constexpr Model toggle (int knobsBefore, const char* place) const
    {
        // Two panel writes on the copy, the position first and then the string. Coskin's 7 equals
        // its seven knobs, so its toggle comes after all of them, while Irrimoth's 0 puts it ahead
        // of every knob.
        return setPanel (&PanelRow::togglePosition, knobsBefore).setPanel (&PanelRow::toggle, place);
    }
    // One string for all knobs. Entries are separated by a semicolon and a space, and each starts
    // with the knob's id and follows the toggle string's layout. Entry order is the row's own, as
    // Selvor lists master first.
    constexpr Model knobs (const char* list) const { return setPanel (&PanelRow::knobs, list); }

private:
    // The only state; each setter copies it whole.
    ModelRow row;
};

// Rows made here are the ones displayNames (false) returns.
constexpr Model amp (const char* displayName, int tubeStages)
{
    // The braces call the three-argument constructor with pedal set to false.
    return { displayName, false, tubeStages };
}

// Same as amp but marks the row as a pedal, which is the only thing displayNames filters on.
constexpr Model pedal (const char* displayName, int tubeStages)
{
    return { displayName, true, tubeStages };
}

// The lists and rows stay out of the formatter, which would put one value a line.
// clang-format off
// Tube settings of every stage.
constexpr BlockSetting<Tube> pellsworthTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 1.11f }, { Tube::Setting::upperLimit, 8.0f },
    { Tube::Setting::drive, 0.75f }, { Tube::Setting::biasFilterFrequency, 3.0f }, { Tube::Setting::dryGain, 0.0f },
    { Tube::Setting::dryHighPassCutoff, 0.0f }, { Tube::Setting::dcBlockerTime, 3.0f },
    { Tube::Setting::inputGain1, 1.5f }, { Tube::Setting::inputGain2, 1.0f }
};
// Sannick's alone. Compared with pellsworthTubes it drops the dryGain and dryHighPassCutoff
// entries and sets upperLimit to 2.0 instead of 8.0. The coskin, baskerel, wrenfold, trasker,
// kalbrun and gudrim lists repeat this eight-entry layout and change upperLimit alone.
constexpr BlockSetting<Tube> sannickTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 1.11f }, { Tube::Setting::upperLimit, 2.0f },
    { Tube::Setting::drive, 0.75f }, { Tube::Setting::biasFilterFrequency, 3.0f },
    { Tube::Setting::dcBlockerTime, 3.0f }, { Tube::Setting::inputGain1, 1.5f }, { Tube::Setting::inputGain2, 1.0f }
};
// The sannick layout with upperLimit 1.8, the lowest in that family. Coskin, Sturrow and Ondrick
// use it, and each also raises stage 1's inputGain2 to 5.14 through tubeStage.
constexpr BlockSetting<Tube> coskinTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 1.11f }, { Tube::Setting::upperLimit, 1.8f },
    { Tube::Setting::drive, 0.75f }, { Tube::Setting::biasFilterFrequency, 3.0f },
    { Tube::Setting::dcBlockerTime, 3.0f }, { Tube::Setting::inputGain1, 1.5f }, { Tube::Setting::inputGain2, 1.0f }
};
// Harrowmel's alone, with no tubeStage override, so all five stages run these values. biasAmount
// 0.44, knee 1.5, upperLimit 2.0, drive 0.2 and biasFilterFrequency 53 differ from
// pellsworthTubes, and it adds shaperMode 0.
constexpr BlockSetting<Tube> harrowmelTubes[] = {
    { Tube::Setting::biasAmount, 0.44f }, { Tube::Setting::knee, 1.5f }, { Tube::Setting::upperLimit, 2.0f },
    { Tube::Setting::drive, 0.2f }, { Tube::Setting::biasFilterFrequency, 53.0f }, { Tube::Setting::dryGain, 0.0f },
    { Tube::Setting::dryHighPassCutoff, 0.0f }, { Tube::Setting::dcBlockerTime, 3.0f },
    { Tube::Setting::inputGain1, 1.5f }, { Tube::Setting::inputGain2, 1.0f }, { Tube::Setting::shaperMode, 0.0f }
};
// The sannick layout with upperLimit 3.4; Baskerel only, which adds the 5.14 stage-1 override.
constexpr BlockSetting<Tube> baskerelTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 1.11f }, { Tube::Setting::upperLimit, 3.4f },
    { Tube::Setting::drive, 0.75f }, { Tube::Setting::biasFilterFrequency, 3.0f },
    { Tube::Setting::dcBlockerTime, 3.0f }, { Tube::Setting::inputGain1, 1.5f }, { Tube::Setting::inputGain2, 1.0f }
};
// The sannick layout with upperLimit 3.0; Wrenfold only, also with the 5.14 stage-1 override.
constexpr BlockSetting<Tube> wrenfoldTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 1.11f }, { Tube::Setting::upperLimit, 3.0f },
    { Tube::Setting::drive, 0.75f }, { Tube::Setting::biasFilterFrequency, 3.0f },
    { Tube::Setting::dcBlockerTime, 3.0f }, { Tube::Setting::inputGain1, 1.5f }, { Tube::Setting::inputGain2, 1.0f }
};
// Keeps pellsworthTubes' full ten entries, dryGain and dryHighPassCutoff at 0 included, with
// upperLimit 2.4 instead of 8.0; Irrimoth only.
constexpr BlockSetting<Tube> irrimothTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 1.11f }, { Tube::Setting::upperLimit, 2.4f },
    { Tube::Setting::drive, 0.75f }, { Tube::Setting::biasFilterFrequency, 3.0f }, { Tube::Setting::dryGain, 0.0f },
    { Tube::Setting::dryHighPassCutoff, 0.0f }, { Tube::Setting::dcBlockerTime, 3.0f },
    { Tube::Setting::inputGain1, 1.5f }, { Tube::Setting::inputGain2, 1.0f }
};
// Mantovel's alone, on a one-stage row. Unlike the lists before it, it has no inputGain2 and no
// dry entries, sets inputGain1 and biasAmount to 1.0 and biasFilterFrequency to 5, and adds
// shaperMode 0.
constexpr BlockSetting<Tube> mantovelTubes[] = {
    { Tube::Setting::biasAmount, 1.0f }, { Tube::Setting::knee, 1.5f }, { Tube::Setting::upperLimit, 2.08f },
    { Tube::Setting::drive, 0.2f }, { Tube::Setting::biasFilterFrequency, 5.0f },
    { Tube::Setting::dcBlockerTime, 3.0f }, { Tube::Setting::inputGain1, 1.0f }, { Tube::Setting::shaperMode, 0.0f }
};
constexpr BlockSetting<Tube> lusarnTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 1.11f }, { Tube::Setting::upperLimit, 8.0f },
    { Tube::Setting::drive, 0.75f }, { Tube::Setting::biasFilterFrequency, 3.0f }, { Tube::Setting::dryGain, -0.005f },
    { Tube::Setting::dryHighPassCutoff, 0.0f }, { Tube::Setting::dcBlockerTime, 3.0f },
    { Tube::Setting::inputGain1, 1.5f }, { Tube::Setting::inputGain2, 1.0f }
};
// mantovelTubes without upperLimit and with drive 0.4 instead of 0.2. Jostrel uses it across its
// eight stages with no tubeStage override.
constexpr BlockSetting<Tube> jostrelTubes[] = {
    { Tube::Setting::biasAmount, 1.0f }, { Tube::Setting::knee, 1.5f }, { Tube::Setting::drive, 0.4f },
    { Tube::Setting::biasFilterFrequency, 5.0f }, { Tube::Setting::dcBlockerTime, 3.0f },
    { Tube::Setting::inputGain1, 1.0f }, { Tube::Setting::shaperMode, 0.0f }
};
// Thirteen entries. On top of pellsworthTubes' layout it adds filterPlacement, shelfFrequency and
// toneLowPassFrequency, and it sets knee 5.11, upperLimit 16, drive 0.25 and inputGain1 1.0.
// Selvor, Tembric and Pellrow share it; all are three-stage rows without a tubeStage override.
constexpr BlockSetting<Tube> selvorTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 5.11f }, { Tube::Setting::upperLimit, 16.0f },
    { Tube::Setting::drive, 0.25f }, { Tube::Setting::biasFilterFrequency, 3.0f }, { Tube::Setting::dryGain, 0.0f },
    { Tube::Setting::dryHighPassCutoff, 0.0f }, { Tube::Setting::dcBlockerTime, 3.0f },
    { Tube::Setting::inputGain1, 1.0f }, { Tube::Setting::inputGain2, 1.0f }, { Tube::Setting::filterPlacement, 0.0f },
    { Tube::Setting::shelfFrequency, 22.0f }, { Tube::Setting::toneLowPassFrequency, 20000.0f }
};
// The selvor layout with biasAmount 0.06, knee 1.11, dryGain -0.2, filterPlacement 2,
// shelfFrequency 1030 and toneLowPassFrequency 18914.9. Rundell and Wistral (six stages) and
// Blenvor (eight) use it, none with an override.
constexpr BlockSetting<Tube> rundellTubes[] = {
    { Tube::Setting::biasAmount, 0.06f }, { Tube::Setting::knee, 1.11f }, { Tube::Setting::upperLimit, 16.0f },
    { Tube::Setting::drive, 0.25f }, { Tube::Setting::biasFilterFrequency, 3.0f }, { Tube::Setting::dryGain, -0.2f },
    { Tube::Setting::dryHighPassCutoff, 0.0f }, { Tube::Setting::dcBlockerTime, 3.0f },
    { Tube::Setting::inputGain1, 1.0f }, { Tube::Setting::inputGain2, 1.0f }, { Tube::Setting::filterPlacement, 2.0f },
    { Tube::Setting::shelfFrequency, 1030.0f }, { Tube::Setting::toneLowPassFrequency, 18914.9f }
};
// Identical to selvorTubes except for upperLimit 2.0 instead of 16; Ambrith only.
constexpr BlockSetting<Tube> ambrithTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 5.11f }, { Tube::Setting::upperLimit, 2.0f },
    { Tube::Setting::drive, 0.25f }, { Tube::Setting::biasFilterFrequency, 3.0f }, { Tube::Setting::dryGain, 0.0f },
    { Tube::Setting::dryHighPassCutoff, 0.0f }, { Tube::Setting::dcBlockerTime, 3.0f },
    { Tube::Setting::inputGain1, 1.0f }, { Tube::Setting::inputGain2, 1.0f }, { Tube::Setting::filterPlacement, 0.0f },
    { Tube::Setting::shelfFrequency, 22.0f }, { Tube::Setting::toneLowPassFrequency, 20000.0f }
};
// The selvor layout with knee 2.11, upperLimit 8, drive 0.165, dryGain -0.06, shelfFrequency 130
// and toneLowPassFrequency 12914.9. Saffel Clean only, a three-stage row with no override.
constexpr BlockSetting<Tube> saffelCleanTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 2.11f }, { Tube::Setting::upperLimit, 8.0f },
    { Tube::Setting::drive, 0.165f }, { Tube::Setting::biasFilterFrequency, 3.0f }, { Tube::Setting::dryGain, -0.06f },
    { Tube::Setting::dryHighPassCutoff, 0.0f }, { Tube::Setting::dcBlockerTime, 3.0f },
    { Tube::Setting::inputGain1, 1.0f }, { Tube::Setting::inputGain2, 1.0f }, { Tube::Setting::filterPlacement, 0.0f },
    { Tube::Setting::shelfFrequency, 130.0f }, { Tube::Setting::toneLowPassFrequency, 12914.9f }
};
// lusarnTubes with drive 0.585 instead of 0.75. Brevvan, Corvallen and Quembly share it; these
// six-stage rows each add the 7.14 stage-1 override.
constexpr BlockSetting<Tube> brevvanTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 1.11f }, { Tube::Setting::upperLimit, 8.0f },
    { Tube::Setting::drive, 0.585f }, { Tube::Setting::biasFilterFrequency, 3.0f }, { Tube::Setting::dryGain, -0.005f },
    { Tube::Setting::dryHighPassCutoff, 0.0f }, { Tube::Setting::dcBlockerTime, 3.0f },
    { Tube::Setting::inputGain1, 1.5f }, { Tube::Setting::inputGain2, 1.0f }
};
// brevvanTubes with upperLimit 2.0 instead of 8.0; Kittamar only, with the 7.14 override.
constexpr BlockSetting<Tube> kittamarTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 1.11f }, { Tube::Setting::upperLimit, 2.0f },
    { Tube::Setting::drive, 0.585f }, { Tube::Setting::biasFilterFrequency, 3.0f }, { Tube::Setting::dryGain, -0.005f },
    { Tube::Setting::dryHighPassCutoff, 0.0f }, { Tube::Setting::dcBlockerTime, 3.0f },
    { Tube::Setting::inputGain1, 1.5f }, { Tube::Setting::inputGain2, 1.0f }
};
// selvorTubes with drive 0.88, filterPlacement 2, shelfFrequency 11000 and toneLowPassFrequency
// 12000; Drummock only.
constexpr BlockSetting<Tube> drummockTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 5.11f }, { Tube::Setting::upperLimit, 16.0f },
    { Tube::Setting::drive, 0.88f }, { Tube::Setting::biasFilterFrequency, 3.0f }, { Tube::Setting::dryGain, 0.0f },
    { Tube::Setting::dryHighPassCutoff, 0.0f }, { Tube::Setting::dcBlockerTime, 3.0f },
    { Tube::Setting::inputGain1, 1.0f }, { Tube::Setting::inputGain2, 1.0f }, { Tube::Setting::filterPlacement, 2.0f },
    { Tube::Setting::shelfFrequency, 11000.0f }, { Tube::Setting::toneLowPassFrequency, 12000.0f }
};
// saffelCleanTubes with upperLimit 3.0, drive 0.65 and inputGain1 1.5. Saffel Drive pairs it with
// a 2.14 stage-1 inputGain2 override, the lowest override in the table.
constexpr BlockSetting<Tube> saffelDriveTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 2.11f }, { Tube::Setting::upperLimit, 3.0f },
    { Tube::Setting::drive, 0.65f }, { Tube::Setting::biasFilterFrequency, 3.0f }, { Tube::Setting::dryGain, -0.06f },
    { Tube::Setting::dryHighPassCutoff, 0.0f }, { Tube::Setting::dcBlockerTime, 3.0f },
    { Tube::Setting::inputGain1, 1.5f }, { Tube::Setting::inputGain2, 1.0f }, { Tube::Setting::filterPlacement, 0.0f },
    { Tube::Setting::shelfFrequency, 130.0f }, { Tube::Setting::toneLowPassFrequency, 12914.9f }
};
// The sannick layout with upperLimit 1.98; shared by Trasker, Alvastin and Yornwell, all with the
// 5.14 override.
constexpr BlockSetting<Tube> traskerTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 1.11f }, { Tube::Setting::upperLimit, 1.98f },
    { Tube::Setting::drive, 0.75f }, { Tube::Setting::biasFilterFrequency, 3.0f },
    { Tube::Setting::dcBlockerTime, 3.0f }, { Tube::Setting::inputGain1, 1.5f }, { Tube::Setting::inputGain2, 1.0f }
};
// The sannick layout with upperLimit 3.98; shared by Kalbrun, Quillet, Pradis and Cradwick, all
// with the 5.14 override.
constexpr BlockSetting<Tube> kalbrunTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 1.11f }, { Tube::Setting::upperLimit, 3.98f },
    { Tube::Setting::drive, 0.75f }, { Tube::Setting::biasFilterFrequency, 3.0f },
    { Tube::Setting::dcBlockerTime, 3.0f }, { Tube::Setting::inputGain1, 1.5f }, { Tube::Setting::inputGain2, 1.0f }
};
// The sannick layout with upperLimit 2.48; Gudrim only.
constexpr BlockSetting<Tube> gudrimTubes[] = {
    { Tube::Setting::biasAmount, 0.16f }, { Tube::Setting::knee, 1.11f }, { Tube::Setting::upperLimit, 2.48f },
    { Tube::Setting::drive, 0.75f }, { Tube::Setting::biasFilterFrequency, 3.0f },
    { Tube::Setting::dcBlockerTime, 3.0f }, { Tube::Setting::inputGain1, 1.5f }, { Tube::Setting::inputGain2, 1.0f }
};
// Five entries only: biasAmount 0.2, knee 0.3, both input gains at 1.0 and shaperMode 3, with no
// drive, upperLimit or dcBlockerTime entry. It is the most shared tube list, used by Norvast,
// Ilvernis, Gorrabel and Haskith and by the pedals Fentrim, Orrant, Lathom and Hobbet.
constexpr BlockSetting<Tube> norvastTubes[] = {
    { Tube::Setting::biasAmount, 0.2f }, { Tube::Setting::knee, 0.3f }, { Tube::Setting::inputGain1, 1.0f },
    { Tube::Setting::inputGain2, 1.0f }, { Tube::Setting::shaperMode, 3.0f }
};
// norvastTubes with biasAmount 0.3; used by Kelvast and the pedals Kobrin, Mirvis, Quasset and
// Spurnel.
constexpr BlockSetting<Tube> kelvastTubes[] = {
    { Tube::Setting::biasAmount, 0.3f }, { Tube::Setting::knee, 0.3f }, { Tube::Setting::inputGain1, 1.0f },
    { Tube::Setting::inputGain2, 1.0f }, { Tube::Setting::shaperMode, 3.0f }
};
// norvastTubes with biasAmount 0.5 and knee 0.003; the Ratchel pedal only.
constexpr BlockSetting<Tube> ratchelTubes[] = {
    { Tube::Setting::biasAmount, 0.5f }, { Tube::Setting::knee, 0.003f }, { Tube::Setting::inputGain1, 1.0f },
    { Tube::Setting::inputGain2, 1.0f }, { Tube::Setting::shaperMode, 3.0f }
};
// norvastTubes with biasAmount 0.03; the Volpin pedal only.
constexpr BlockSetting<Tube> volpinTubes[] = {
    { Tube::Setting::biasAmount, 0.03f }, { Tube::Setting::knee, 0.3f }, { Tube::Setting::inputGain1, 1.0f },
    { Tube::Setting::inputGain2, 1.0f }, { Tube::Setting::shaperMode, 3.0f }
};

// Tone stacks.
constexpr BlockSetting<ToneStack> marrowbyToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.44f }, { ToneStack::Setting::trebleWeight, 1.0f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 1856.45f },
    { ToneStack::Setting::frequencyB, 20.15f }, { ToneStack::Setting::frequencyCD, 714.582f },
    { ToneStack::Setting::frequencyE, 214.596f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f }
};
// Has the same nine settings as marrowbyToneStack, with every value changed except midWeight and
// the two Qs. Pellsworth, Thoranby, Olvester, Cavering and Vondral use it.
constexpr BlockSetting<ToneStack> pellsworthToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.12f }, { ToneStack::Setting::trebleWeight, 0.6f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 1649.15f },
    { ToneStack::Setting::frequencyB, 27.974f }, { ToneStack::Setting::frequencyCD, 242.635f },
    { ToneStack::Setting::frequencyE, 213.211f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f }
};
// Sannick only. Its qB of 0.7 makes it one of five lists that move qB off 0.5.
constexpr BlockSetting<ToneStack> sannickToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.13f }, { ToneStack::Setting::trebleWeight, 0.35f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 1101.22f },
    { ToneStack::Setting::frequencyB, 33.275f }, { ToneStack::Setting::frequencyCD, 315.89f },
    { ToneStack::Setting::frequencyE, 269.29f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.7f }
};
// Sets lowMidWeight to 0, as irrimothToneStack does; Coskin and Ondrick share it.
constexpr BlockSetting<ToneStack> coskinToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.0f }, { ToneStack::Setting::trebleWeight, 0.55f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 916.308f },
    { ToneStack::Setting::frequencyB, 32.685f }, { ToneStack::Setting::frequencyCD, 156.611f },
    { ToneStack::Setting::frequencyE, 236.51f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f }
};
// Harrowmel only; midWeight 0.44 and qB 0.7 set it apart from the 0.4 and 0.5 that most lists use.
constexpr BlockSetting<ToneStack> harrowmelToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.33f }, { ToneStack::Setting::trebleWeight, 0.42f },
    { ToneStack::Setting::midWeight, 0.44f }, { ToneStack::Setting::frequencyA, 1804.15f },
    { ToneStack::Setting::frequencyB, 25.216f }, { ToneStack::Setting::frequencyCD, 441.872f },
    { ToneStack::Setting::frequencyE, 241.179f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.7f }
};
// Used by six rows: Baskerel, Wrenfold, Lusarn, Brevvan, Corvallen and Quembly. kittamarToneStack
// starts from these values, and cradwickToneStack shares its three weights.
constexpr BlockSetting<ToneStack> baskerelToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.3f }, { ToneStack::Setting::trebleWeight, 0.7f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 1029.25f },
    { ToneStack::Setting::frequencyB, 15.1f }, { ToneStack::Setting::frequencyCD, 192.269f },
    { ToneStack::Setting::frequencyE, 291.222f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f }
};
// Irrimoth only; like coskinToneStack it sets lowMidWeight to 0.
constexpr BlockSetting<ToneStack> irrimothToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.0f }, { ToneStack::Setting::trebleWeight, 0.71f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 1124.45f },
    { ToneStack::Setting::frequencyB, 23.204f }, { ToneStack::Setting::frequencyCD, 323.825f },
    { ToneStack::Setting::frequencyE, 267.635f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f }
};
// Selvor and Drummock share it. midWeight 0.39 and qB 0.29 differ from most lists, and that qB is
// the lowest in the table.
constexpr BlockSetting<ToneStack> selvorToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.36f }, { ToneStack::Setting::trebleWeight, 0.68f },
    { ToneStack::Setting::midWeight, 0.39f }, { ToneStack::Setting::frequencyA, 1381.55f },
    { ToneStack::Setting::frequencyB, 13.768f }, { ToneStack::Setting::frequencyCD, 553.053f },
    { ToneStack::Setting::frequencyE, 220.338f }, { ToneStack::Setting::qACDE, 0.5f },
    { ToneStack::Setting::qB, 0.29f }
};
// Mellorin and Mellorin Drive share it; it is the only list with qACDE 0.39.
constexpr BlockSetting<ToneStack> mellorinToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.26f }, { ToneStack::Setting::trebleWeight, 0.69f },
    { ToneStack::Setting::midWeight, 0.44f }, { ToneStack::Setting::frequencyA, 1757.88f },
    { ToneStack::Setting::frequencyB, 38.611f }, { ToneStack::Setting::frequencyCD, 1199.56f },
    { ToneStack::Setting::frequencyE, 193.78f }, { ToneStack::Setting::qACDE, 0.39f },
    { ToneStack::Setting::qB, 0.42f }
};
// Three entries only, frequencyA 318, qACDE 0.48 and threeBand 1, so the weights and other
// frequencies stay as the tone stack already holds them; Rundell only.
constexpr BlockSetting<ToneStack> rundellToneStack[] = {
    { ToneStack::Setting::frequencyA, 318.0f }, { ToneStack::Setting::qACDE, 0.48f },
    { ToneStack::Setting::threeBand, 1.0f }
};
// Ambrith and Pellrow share it; tembricToneStack starts from these values.
constexpr BlockSetting<ToneStack> ambrithToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.16f }, { ToneStack::Setting::trebleWeight, 0.7f },
    { ToneStack::Setting::midWeight, 0.45f }, { ToneStack::Setting::frequencyA, 1176.08f },
    { ToneStack::Setting::frequencyB, 40.737f }, { ToneStack::Setting::frequencyCD, 530.548f },
    { ToneStack::Setting::frequencyE, 219.222f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f }
};
// Saffel Clean and Saffel Drive share it; blenvorToneStack repeats its weights and its frequencies
// B, CD and E.
constexpr BlockSetting<ToneStack> saffelCleanToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.43f }, { ToneStack::Setting::trebleWeight, 0.71f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 384.428f },
    { ToneStack::Setting::frequencyB, 27.801f }, { ToneStack::Setting::frequencyCD, 1800.84f },
    { ToneStack::Setting::frequencyE, 126.454f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f }
};
// Wistral only; its frequencyA of 2874.76 is the highest in the table.
constexpr BlockSetting<ToneStack> wistralToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.3f }, { ToneStack::Setting::trebleWeight, 0.51f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 2874.76f },
    { ToneStack::Setting::frequencyB, 19.751f }, { ToneStack::Setting::frequencyCD, 369.524f },
    { ToneStack::Setting::frequencyE, 282.429f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f }
};
// saffelCleanToneStack with frequencyA and qACDE replaced by rundellToneStack's 318 and 0.48, and
// threeBand 1 added; Blenvor only.
constexpr BlockSetting<ToneStack> blenvorToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.43f }, { ToneStack::Setting::trebleWeight, 0.71f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 318.0f },
    { ToneStack::Setting::frequencyB, 27.801f }, { ToneStack::Setting::frequencyCD, 1800.84f },
    { ToneStack::Setting::frequencyE, 126.454f }, { ToneStack::Setting::qACDE, 0.48f },
    { ToneStack::Setting::qB, 0.5f }, { ToneStack::Setting::threeBand, 1.0f }
};
// ambrithToneStack with frequencyA 1249.15 and frequencyE 313.211, plus threeBand 1; Tembric only.
// pradisToneStack reuses those two frequencies.
constexpr BlockSetting<ToneStack> tembricToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.16f }, { ToneStack::Setting::trebleWeight, 0.7f },
    { ToneStack::Setting::midWeight, 0.45f }, { ToneStack::Setting::frequencyA, 1249.15f },
    { ToneStack::Setting::frequencyB, 40.737f }, { ToneStack::Setting::frequencyCD, 530.548f },
    { ToneStack::Setting::frequencyE, 313.211f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f },
    { ToneStack::Setting::threeBand, 1.0f }
};
constexpr BlockSetting<ToneStack> kittamarToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.3f }, { ToneStack::Setting::trebleWeight, 0.7f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 318.0f },
    { ToneStack::Setting::frequencyB, 15.1f }, { ToneStack::Setting::frequencyCD, 192.269f },
    { ToneStack::Setting::frequencyE, 291.222f }, { ToneStack::Setting::qACDE, 0.48f },
    { ToneStack::Setting::qB, 0.5f }, { ToneStack::Setting::threeBand, 1.0f }
};
// Wilbrack only; its trebleWeight of 0.12 is the lowest treble weight in the table.
constexpr BlockSetting<ToneStack> wilbrackToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.45f }, { ToneStack::Setting::trebleWeight, 0.12f },
    { ToneStack::Setting::midWeight, 0.39f }, { ToneStack::Setting::frequencyA, 930.888f },
    { ToneStack::Setting::frequencyB, 18.858f }, { ToneStack::Setting::frequencyCD, 233.528f },
    { ToneStack::Setting::frequencyE, 193.372f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f }
};
// Trasker and Alvastin share it, as they share traskerTubes and traskerInputCap.
constexpr BlockSetting<ToneStack> traskerToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.41f }, { ToneStack::Setting::trebleWeight, 0.59f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 848.077f },
    { ToneStack::Setting::frequencyB, 18.137f }, { ToneStack::Setting::frequencyCD, 106.347f },
    { ToneStack::Setting::frequencyE, 204.253f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f }
};
// Sturrow only. Its qB of 0.72 is the highest in the table, and its frequencyCD of 289.373 also
// appears in the kalbrun, yornwell and quillet lists.
constexpr BlockSetting<ToneStack> sturrowToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.42f }, { ToneStack::Setting::trebleWeight, 0.39f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 1400.52f },
    { ToneStack::Setting::frequencyB, 48.178f }, { ToneStack::Setting::frequencyCD, 289.373f },
    { ToneStack::Setting::frequencyE, 239.867f }, { ToneStack::Setting::qACDE, 0.5f },
    { ToneStack::Setting::qB, 0.72f }
};
// Kalbrun only; lowMidWeight 0.13 matches sannickToneStack.
constexpr BlockSetting<ToneStack> kalbrunToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.13f }, { ToneStack::Setting::trebleWeight, 0.7f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 1374.83f },
    { ToneStack::Setting::frequencyB, 39.244f }, { ToneStack::Setting::frequencyCD, 289.373f },
    { ToneStack::Setting::frequencyE, 159.943f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f }
};
// Yornwell only. It has eight entries and no qB, so send leaves that setting as the tone stack
// already holds it. Its lowMidWeight of 0.74 is the highest in the table.
constexpr BlockSetting<ToneStack> yornwellToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.74f }, { ToneStack::Setting::trebleWeight, 0.7f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 1483.23f },
    { ToneStack::Setting::frequencyB, 17.408f }, { ToneStack::Setting::frequencyCD, 289.373f },
    { ToneStack::Setting::frequencyE, 198.843f }, { ToneStack::Setting::qACDE, 0.5f }
};
// Quillet only; gudrimToneStack copies it apart from frequencyA and frequencyCD.
constexpr BlockSetting<ToneStack> quilletToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.53f }, { ToneStack::Setting::trebleWeight, 0.4f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 1273.2f },
    { ToneStack::Setting::frequencyB, 20.103f }, { ToneStack::Setting::frequencyCD, 289.373f },
    { ToneStack::Setting::frequencyE, 160.294f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f }
};
// quilletToneStack with frequencyA 873.2 instead of 1273.2 and frequencyCD 89.373 instead of
// 289.373; Gudrim only.
constexpr BlockSetting<ToneStack> gudrimToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.53f }, { ToneStack::Setting::trebleWeight, 0.4f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 873.2f },
    { ToneStack::Setting::frequencyB, 20.103f }, { ToneStack::Setting::frequencyCD, 89.373f },
    { ToneStack::Setting::frequencyE, 160.294f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f }
};
// Four entries. frequencyA and frequencyE equal tembricToneStack's, with qACDE 0.5 and threeBand
// 1. Pradis and Fostrum use it.
constexpr BlockSetting<ToneStack> pradisToneStack[] = {
    { ToneStack::Setting::frequencyA, 1249.15f }, { ToneStack::Setting::frequencyE, 313.211f },
    { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::threeBand, 1.0f }
};
// Cradwick only; its weights equal baskerelToneStack's 0.3, 0.7 and 0.4.
constexpr BlockSetting<ToneStack> cradwickToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.3f }, { ToneStack::Setting::trebleWeight, 0.7f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 1383.44f },
    { ToneStack::Setting::frequencyB, 29.71f }, { ToneStack::Setting::frequencyCD, 206.327f },
    { ToneStack::Setting::frequencyE, 254.462f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f }
};
// The same four-entry shape as pradisToneStack, with frequencyA 1647.372 and frequencyE 385.412.
// All five bass amps share it.
constexpr BlockSetting<ToneStack> norvastToneStack[] = {
    { ToneStack::Setting::frequencyA, 1647.372f }, { ToneStack::Setting::frequencyE, 385.412f },
    { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::threeBand, 1.0f }
};
// Every pedal uses this list. Its frequencyCD of 14.955 and frequencyE of 85.412 are the lowest of
// their kind in the table.
constexpr BlockSetting<ToneStack> fentrimToneStack[] = {
    { ToneStack::Setting::lowMidWeight, 0.55f }, { ToneStack::Setting::trebleWeight, 0.23f },
    { ToneStack::Setting::midWeight, 0.4f }, { ToneStack::Setting::frequencyA, 347.372f },
    { ToneStack::Setting::frequencyB, 16.522f }, { ToneStack::Setting::frequencyCD, 14.955f },
    { ToneStack::Setting::frequencyE, 85.412f }, { ToneStack::Setting::qACDE, 0.5f }, { ToneStack::Setting::qB, 0.5f }
};

// Power amps.
constexpr BlockSetting<PowerAmp> marrowbyPowerAmp[] = {
    { PowerAmp::Setting::rectifiedFeed, 0.0f }, { PowerAmp::Setting::presenceDepthMode, 2.0f },
    { PowerAmp::Setting::presenceQ, 0.35f }, { PowerAmp::Setting::presenceFrequency, 8750.0f },
    { PowerAmp::Setting::depthQ, 0.35f }, { PowerAmp::Setting::depthFrequency, 204.0f },
    { PowerAmp::Setting::rationalScale, 1.7f }, { PowerAmp::Setting::rationalNegative, 13.6f },
    { PowerAmp::Setting::rationalPositive, 1.5f }, { PowerAmp::Setting::secondScale, 8.0f },
    { PowerAmp::Setting::secondNegative, 1.01f }, { PowerAmp::Setting::secondPositive, 1.01f }
};
// marrowbyPowerAmp's first six entries with presenceFrequency 6750 instead of 8750, and none of
// the rational or second entries. Fourteen rows use it, from Pellsworth to Fostrum, Mellorin Drive
// among them.
constexpr BlockSetting<PowerAmp> pellsworthPowerAmp[] = {
    { PowerAmp::Setting::rectifiedFeed, 0.0f }, { PowerAmp::Setting::presenceDepthMode, 2.0f },
    { PowerAmp::Setting::presenceQ, 0.35f }, { PowerAmp::Setting::presenceFrequency, 6750.0f },
    { PowerAmp::Setting::depthQ, 0.35f }, { PowerAmp::Setting::depthFrequency, 204.0f }
};
// Exactly marrowbyPowerAmp's first six entries. It is the most used power-amp list, named by
// nineteen rows from Sannick to Cradwick.
constexpr BlockSetting<PowerAmp> sannickPowerAmp[] = {
    { PowerAmp::Setting::rectifiedFeed, 0.0f }, { PowerAmp::Setting::presenceDepthMode, 2.0f },
    { PowerAmp::Setting::presenceQ, 0.35f }, { PowerAmp::Setting::presenceFrequency, 8750.0f },
    { PowerAmp::Setting::depthQ, 0.35f }, { PowerAmp::Setting::depthFrequency, 204.0f }
};
// pellsworthPowerAmp plus shelfMode 100, shelfRatio -0.6 and shelfQ 0.35; Lusarn only.
constexpr BlockSetting<PowerAmp> lusarnPowerAmp[] = {
    { PowerAmp::Setting::rectifiedFeed, 0.0f }, { PowerAmp::Setting::presenceDepthMode, 2.0f },
    { PowerAmp::Setting::presenceQ, 0.35f }, { PowerAmp::Setting::presenceFrequency, 6750.0f },
    { PowerAmp::Setting::depthQ, 0.35f }, { PowerAmp::Setting::depthFrequency, 204.0f },
    { PowerAmp::Setting::shelfMode, 100.0f }, { PowerAmp::Setting::shelfRatio, -0.6f },
    { PowerAmp::Setting::shelfQ, 0.35f }
};
// pellsworthPowerAmp plus shelfMode 10, shelfRatio -0.25 and shelfQ 0.25; Olvester only.
constexpr BlockSetting<PowerAmp> olvesterPowerAmp[] = {
    { PowerAmp::Setting::rectifiedFeed, 0.0f }, { PowerAmp::Setting::presenceDepthMode, 2.0f },
    { PowerAmp::Setting::presenceQ, 0.35f }, { PowerAmp::Setting::presenceFrequency, 6750.0f },
    { PowerAmp::Setting::depthQ, 0.35f }, { PowerAmp::Setting::depthFrequency, 204.0f },
    { PowerAmp::Setting::shelfMode, 10.0f }, { PowerAmp::Setting::shelfRatio, -0.25f },
    { PowerAmp::Setting::shelfQ, 0.25f }
};
// pellsworthPowerAmp with presenceQ 0.65 and presenceFrequency 5750; Selvor only.
constexpr BlockSetting<PowerAmp> selvorPowerAmp[] = {
    { PowerAmp::Setting::rectifiedFeed, 0.0f }, { PowerAmp::Setting::presenceDepthMode, 2.0f },
    { PowerAmp::Setting::presenceQ, 0.65f }, { PowerAmp::Setting::presenceFrequency, 5750.0f },
    { PowerAmp::Setting::depthQ, 0.35f }, { PowerAmp::Setting::depthFrequency, 204.0f }
};
// marrowbyPowerAmp with presenceQ 0.65 and presenceFrequency 8050, its rational and second entries
// unchanged. Strevin only, a no-tubes row whose presence range also reaches 35 rather than the 12
// to 18 of other rows.
constexpr BlockSetting<PowerAmp> strevinPowerAmp[] = {
    { PowerAmp::Setting::rectifiedFeed, 0.0f }, { PowerAmp::Setting::presenceDepthMode, 2.0f },
    { PowerAmp::Setting::presenceQ, 0.65f }, { PowerAmp::Setting::presenceFrequency, 8050.0f },
    { PowerAmp::Setting::depthQ, 0.35f }, { PowerAmp::Setting::depthFrequency, 204.0f },
    { PowerAmp::Setting::rationalScale, 1.7f }, { PowerAmp::Setting::rationalNegative, 13.6f },
    { PowerAmp::Setting::rationalPositive, 1.5f }, { PowerAmp::Setting::secondScale, 8.0f },
    { PowerAmp::Setting::secondNegative, 1.01f }, { PowerAmp::Setting::secondPositive, 1.01f }
};
// pellsworthPowerAmp with depthQ 0.15 and depthFrequency 1204 instead of 0.35 and 204; Rundell
// only.
constexpr BlockSetting<PowerAmp> rundellPowerAmp[] = {
    { PowerAmp::Setting::rectifiedFeed, 0.0f }, { PowerAmp::Setting::presenceDepthMode, 2.0f },
    { PowerAmp::Setting::presenceQ, 0.35f }, { PowerAmp::Setting::presenceFrequency, 6750.0f },
    { PowerAmp::Setting::depthQ, 0.15f }, { PowerAmp::Setting::depthFrequency, 1204.0f }
};
// lusarnPowerAmp's shelf mode with shelfRatio -0.8 and shelfQ 0.9; Wistral only.
constexpr BlockSetting<PowerAmp> wistralPowerAmp[] = {
    { PowerAmp::Setting::rectifiedFeed, 0.0f }, { PowerAmp::Setting::presenceDepthMode, 2.0f },
    { PowerAmp::Setting::presenceQ, 0.35f }, { PowerAmp::Setting::presenceFrequency, 6750.0f },
    { PowerAmp::Setting::depthQ, 0.35f }, { PowerAmp::Setting::depthFrequency, 204.0f },
    { PowerAmp::Setting::shelfMode, 100.0f }, { PowerAmp::Setting::shelfRatio, -0.8f },
    { PowerAmp::Setting::shelfQ, 0.9f }
};
// presenceQ 0.5 and presenceFrequency 3750, the lowest presence frequency among these lists;
// Kittamar only.
constexpr BlockSetting<PowerAmp> kittamarPowerAmp[] = {
    { PowerAmp::Setting::rectifiedFeed, 0.0f }, { PowerAmp::Setting::presenceDepthMode, 2.0f },
    { PowerAmp::Setting::presenceQ, 0.5f }, { PowerAmp::Setting::presenceFrequency, 3750.0f },
    { PowerAmp::Setting::depthQ, 0.35f }, { PowerAmp::Setting::depthFrequency, 204.0f }
};
// One entry. Every bass amp and every pedal names it, while Mellorin alone switches its power amp
// off through powerAmpOff instead.
constexpr BlockSetting<PowerAmp> bypassedPowerAmp[] = {
    { PowerAmp::Setting::bypass, 1.0f }
};

// Input capacitors.
constexpr BlockSetting<InputCap> marrowbyInputCap[] = {
    { InputCap::Setting::capFrequency, 150.04f }, { InputCap::Setting::capQ, 0.36f },
    { InputCap::Setting::enabled, 0.0f }, { InputCap::Setting::mode, 3.0f }, { InputCap::Setting::lowerBound, 19.0f },
    { InputCap::Setting::upperBound, 6.0f }, { InputCap::Setting::amount, 1.0f }
};
// marrowbyInputCap with enabled set to 1; used by Pellsworth and Cavering. Like every input-cap
// list here, it keeps mode 3, upperBound 6 and amount 1.
constexpr BlockSetting<InputCap> pellsworthInputCap[] = {
    { InputCap::Setting::capFrequency, 150.04f }, { InputCap::Setting::capQ, 0.36f },
    { InputCap::Setting::enabled, 1.0f }, { InputCap::Setting::mode, 3.0f }, { InputCap::Setting::lowerBound, 19.0f },
    { InputCap::Setting::upperBound, 6.0f }, { InputCap::Setting::amount, 1.0f }
};
// capQ 0.6 and lowerBound 15, the lowest bound among these lists, with enabled 0; Sannick only.
constexpr BlockSetting<InputCap> sannickInputCap[] = {
    { InputCap::Setting::capFrequency, 150.04f }, { InputCap::Setting::capQ, 0.6f },
    { InputCap::Setting::enabled, 0.0f }, { InputCap::Setting::mode, 3.0f }, { InputCap::Setting::lowerBound, 15.0f },
    { InputCap::Setting::upperBound, 6.0f }, { InputCap::Setting::amount, 1.0f }
};
// capFrequency 100.04, capQ 0.6, enabled 1 and lowerBound 35. Coskin, Sturrow and Ondrick use it,
// the same three rows that share coskinTubes.
constexpr BlockSetting<InputCap> coskinInputCap[] = {
    { InputCap::Setting::capFrequency, 100.04f }, { InputCap::Setting::capQ, 0.6f },
    { InputCap::Setting::enabled, 1.0f }, { InputCap::Setting::mode, 3.0f }, { InputCap::Setting::lowerBound, 35.0f },
    { InputCap::Setting::upperBound, 6.0f }, { InputCap::Setting::amount, 1.0f }
};
// coskinInputCap with capFrequency 150.04; Baskerel only.
constexpr BlockSetting<InputCap> baskerelInputCap[] = {
    { InputCap::Setting::capFrequency, 150.04f }, { InputCap::Setting::capQ, 0.6f },
    { InputCap::Setting::enabled, 1.0f }, { InputCap::Setting::mode, 3.0f }, { InputCap::Setting::lowerBound, 35.0f },
    { InputCap::Setting::upperBound, 6.0f }, { InputCap::Setting::amount, 1.0f }
};
// baskerelInputCap with lowerBound 26; Wrenfold only.
constexpr BlockSetting<InputCap> wrenfoldInputCap[] = {
    { InputCap::Setting::capFrequency, 150.04f }, { InputCap::Setting::capQ, 0.6f },
    { InputCap::Setting::enabled, 1.0f }, { InputCap::Setting::mode, 3.0f }, { InputCap::Setting::lowerBound, 26.0f },
    { InputCap::Setting::upperBound, 6.0f }, { InputCap::Setting::amount, 1.0f }
};
// capFrequency 50.04, the lowest among these lists, with capQ 0.5 and enabled 0; Irrimoth only.
constexpr BlockSetting<InputCap> irrimothInputCap[] = {
    { InputCap::Setting::capFrequency, 50.04f }, { InputCap::Setting::capQ, 0.5f },
    { InputCap::Setting::enabled, 0.0f }, { InputCap::Setting::mode, 3.0f }, { InputCap::Setting::lowerBound, 35.0f },
    { InputCap::Setting::upperBound, 6.0f }, { InputCap::Setting::amount, 1.0f }
};
// marrowbyInputCap with enabled 1 and lowerBound 85; Olvester and Vondral share it.
constexpr BlockSetting<InputCap> olvesterInputCap[] = {
    { InputCap::Setting::capFrequency, 150.04f }, { InputCap::Setting::capQ, 0.36f },
    { InputCap::Setting::enabled, 1.0f }, { InputCap::Setting::mode, 3.0f }, { InputCap::Setting::lowerBound, 85.0f },
    { InputCap::Setting::upperBound, 6.0f }, { InputCap::Setting::amount, 1.0f }
};
// lowerBound 90, the highest among these lists, with enabled 0. Selvor, Ambrith, Tembric, Pellrow
// and Drummock use it, which are the three-stage rows with firstLength 512.
constexpr BlockSetting<InputCap> selvorInputCap[] = {
    { InputCap::Setting::capFrequency, 150.04f }, { InputCap::Setting::capQ, 0.36f },
    { InputCap::Setting::enabled, 0.0f }, { InputCap::Setting::mode, 3.0f }, { InputCap::Setting::lowerBound, 90.0f },
    { InputCap::Setting::upperBound, 6.0f }, { InputCap::Setting::amount, 1.0f }
};
// olvesterInputCap with enabled 0; Mellorin, Mellorin Drive and Fostrum share it.
constexpr BlockSetting<InputCap> mellorinInputCap[] = {
    { InputCap::Setting::capFrequency, 150.04f }, { InputCap::Setting::capQ, 0.36f },
    { InputCap::Setting::enabled, 0.0f }, { InputCap::Setting::mode, 3.0f }, { InputCap::Setting::lowerBound, 85.0f },
    { InputCap::Setting::upperBound, 6.0f }, { InputCap::Setting::amount, 1.0f }
};
// capFrequency 80.04 and lowerBound 63 with enabled 0; Rundell, Saffel Clean, Wistral, Blenvor and
// Saffel Drive share it.
constexpr BlockSetting<InputCap> rundellInputCap[] = {
    { InputCap::Setting::capFrequency, 80.04f }, { InputCap::Setting::capQ, 0.36f },
    { InputCap::Setting::enabled, 0.0f }, { InputCap::Setting::mode, 3.0f }, { InputCap::Setting::lowerBound, 63.0f },
    { InputCap::Setting::upperBound, 6.0f }, { InputCap::Setting::amount, 1.0f }
};
// coskinInputCap with enabled 0, shared by eight rows: Trasker, Alvastin, Kalbrun, Yornwell,
// Quillet, Gudrim, Pradis and Cradwick.
constexpr BlockSetting<InputCap> traskerInputCap[] = {
    { InputCap::Setting::capFrequency, 100.04f }, { InputCap::Setting::capQ, 0.6f },
    { InputCap::Setting::enabled, 0.0f }, { InputCap::Setting::mode, 3.0f }, { InputCap::Setting::lowerBound, 35.0f },
    { InputCap::Setting::upperBound, 6.0f }, { InputCap::Setting::amount, 1.0f }
};
} // namespace

// Constant-initialised, so every builder chain runs at compile time, and a chain that cannot be
// evaluated, such as one tubeStage call too many, stops the build. findModel searches and
// displayNames lists in this order. Rows live for the whole program, so the reference a
// CollectionModel keeps to a row from here stays valid. The bass amps and pedals name no input-cap
// list and take an input gain of -100.
constexpr ModelRow models[] = {
    amp ("Marrowby", 0).form (ModelForm::gainStagesOnly).inputGain (-5.5f).outputGain (0.0035f).masterBoostDb (14.0f)
        .gainRange (0.0f, 23.0f, 0.515836315f).masterRange (0.0f, 0.3f, 0.203795047f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .toneStack (marrowbyToneStack).powerAmp (marrowbyPowerAmp).inputCap (marrowbyInputCap)
        .panel ("MarrowbyBG.png").backgroundAttribute().toggle (4, "722 346 83 53 OstrandPower.png")
        .knobs ("master 313.5 342 55 54 Knob400.png; bass 421.5 341.5 55 54 Knob400.png; "
                "mid 530.5 342 55 54 Knob400.png; treble 639.5 342 54 54 Knob400.png"),
    amp ("Pellsworth", 5).inputGain (-1.0f).outputGain (0.026f).masterBoostDb (14.0f)
        .gainRange (0.0f, 23.0f, 0.515836315f).masterRange (0.0f, 1.0f, 0.17718382f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (pellsworthTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (pellsworthToneStack)
        .powerAmp (pellsworthPowerAmp).inputCap (pellsworthInputCap)
        .panel ("PellsworthBG.png").backgroundAttribute().toggle (0, "147.5 342 54 63 OskerinPower.png")
        .knobs ("presence 303.5 351 52 47 ThoranbyKnob.png; bass 375 351 52 47 ThoranbyKnob.png; "
                "mid 446.5 351 52 47 ThoranbyKnob.png; treble 518 351 52 47 ThoranbyKnob.png; "
                "gain 589 351 52 47 ThoranbyKnob.png; master 660.5 351 52 47 ThoranbyKnob.png"),
    amp ("Thoranby", 5).inputGain (-1.0f).outputGain (0.007f).masterBoostDb (14.0f).masterToneLink (0.2f)
        .masterBend (2.0f)
        .gainRange (0.0f, 247.5f, 0.274434541f).masterRange (0.0f, 1.0f, 0.17718382f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (pellsworthTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (pellsworthToneStack)
        .powerAmp (pellsworthPowerAmp).inputCap (marrowbyInputCap)
        .panel ("ThoranbyBG.png").backgroundAttribute().toggle (6, "103 333.5 54 63 OskerinPower.png")
        .knobs ("presence 294 343.5 52 47 ThoranbyKnob.png; bass 373.5 343.5 52 47 ThoranbyKnob.png; "
                "mid 453 344 52 47 ThoranbyKnob.png; treble 532.5 343.5 52 47 ThoranbyKnob.png; "
                "master 611 343.5 52 47 ThoranbyKnob.png; gain 691.5 343.5 52 47 ThoranbyKnob.png"),
    amp ("Sannick", 8).inputGain (-0.1f).interStageGain (0.5f).outputGain (0.024f).masterBoostStart (0.6f)
        .masterBoostDb (10.0f).masterToneLink (0.355f)
        .gainRange (0.0f, 73.0f, 0.277403125f).masterRange (0.0f, 0.35f, 0.242172793f)
        .presenceRange (-8.0f, 15.0f, 0.939734509f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (sannickTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (sannickToneStack)
        .powerAmp (sannickPowerAmp).inputCap (sannickInputCap)
        .panel ("SannickBG.png").backgroundAttribute().toggle (0, "108.5 344 79 48 SannickPower.png")
        .knobs ("master 298 350 43 43 BrosmereKnob.png; presence 379.5 350 43 43 BrosmereKnob.png; "
                "bass 461 350 43 43 BrosmereKnob.png; mid 543 350 43 43 BrosmereKnob.png; "
                "treble 624 350 43 43 BrosmereKnob.png; gain 705 349.5 43 43 BrosmereKnob.png"),
    amp ("Coskin", 8).inputGain (-1.7f).interStageGain (0.5f).outputGain (0.014f).masterBoostDb (2.0f)
        .masterToneLink (0.05f)
        .gainRange (0.0f, 73.0f, 0.277403125f).masterRange (0.0f, 0.07f, 0.272490597f)
        .presenceRange (-8.0f, 15.0f, 0.939734509f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (coskinTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (coskinToneStack)
        .powerAmp (sannickPowerAmp).inputCap (coskinInputCap)
        .panel ("CoskinBG.png").toggle (7, "734.5 332 86 68 CoskinPower.png")
        .knobs ("gain 194.5 342.5 50 49 CoskinKnob.png; master 263 342.5 50 49 CoskinKnob.png; "
                "treble 332 342.5 50 49 CoskinKnob.png; mid 400 342.5 50 49 CoskinKnob.png; "
                "bass 469 342.5 50 49 CoskinKnob.png; presence 538 342.5 50 49 CoskinKnob.png; "
                "depth 607 342.5 50 49 CoskinKnob.png"),
    amp ("Harrowmel", 5).firstLength (512).inputGain (-7.0f).outputGain (0.023f).masterBoostDb (14.0f)
        .masterToneLink (0.05f)
        .gainRange (0.0f, 23.0f, 0.515836315f).masterRange (0.0f, 1.0f, 0.17718382f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (harrowmelTubes).toneStack (harrowmelToneStack).powerAmp (pellsworthPowerAmp).inputCap (marrowbyInputCap)
        .panel ("HarrowmelBG.png").toggle (6, "732 340 76 62 HarrowmelPower.png")
        .knobs ("gain 266 335.5 67 70 SelvorKnob.png; treble 343 335.5 67 70 SelvorKnob.png; "
                "mid 420 335.5 67 70 SelvorKnob.png; bass 497 335.5 67 70 SelvorKnob.png; "
                "master 574.5 335.5 67 70 SelvorKnob.png; presence 651 335.5 67 70 SelvorKnob.png"),
    amp ("Baskerel", 8).inputGain (-0.7f).interStageGain (0.3f).outputGain (0.02f).masterBoostDb (5.0f)
        .masterToneLink (0.035f)
        .gainRange (0.0f, 73.0f, 0.277403125f).masterRange (0.0f, 0.105f, 0.418004731f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (baskerelTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (baskerelToneStack)
        .powerAmp (sannickPowerAmp).inputCap (baskerelInputCap)
        .panel ("BaskerelBG.png").backgroundAttribute().toggle (7, "762 337.5 50 62 WrenfoldPower.png")
        .knobs ("gain 190.5 336 67 70 BaskerelKnob.png; bass 261.5 335 67 70 BaskerelKnob.png; "
                "mid 333 335 67 70 BaskerelKnob.png; treble 404.5 335 67 70 BaskerelKnob.png; "
                "depth 476 335 67 70 BaskerelKnob.png; presence 547 335 67 70 BaskerelKnob.png; "
                "master 618.5 335 67 70 BaskerelKnob.png"),
    amp ("Wrenfold", 8).inputGain (-1.7f).interStageGain (0.3f).outputGain (0.02f).masterBoostDb (5.0f)
        .gainRange (0.0f, 73.0f, 0.277403125f).masterRange (0.0f, 0.135f, 0.362991229f)
        .presenceRange (-8.0f, 15.0f, 0.939734509f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (wrenfoldTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (baskerelToneStack)
        .powerAmp (sannickPowerAmp).inputCap (wrenfoldInputCap)
        .panel ("WrenfoldBG.png").toggle (1, "763 332.5 50 62 WrenfoldPower.png")
        .knobs ("gain 171.5 331 67 70 BaskerelKnob.png; bass 245.5 331 67 70 BaskerelKnob.png; "
                "mid 320.5 331.5 67 70 BaskerelKnob.png; treble 394 331 67 70 BaskerelKnob.png; "
                "depth 468.5 331 67 70 BaskerelKnob.png; presence 543 331.5 67 70 BaskerelKnob.png; "
                "master 617 331.5 67 70 BaskerelKnob.png"),
    amp ("Irrimoth", 8).inputGain (-3.0f).interStageGain (0.3f).outputGain (0.024f).masterBoostDb (5.0f)
        .gainRange (0.0f, 73.0f, 0.277403125f).masterRange (0.0f, 0.105f, 0.418004731f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (irrimothTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (irrimothToneStack)
        .powerAmp (sannickPowerAmp).inputCap (irrimothInputCap)
        .panel ("IrrimothBG.png").toggle (0, "736 338 82 61 IrrimothPower.png")
        .knobs ("gain 182.5 347.5 52 53 IrrimothKnob.png; bass 262.5 347.5 52 53 IrrimothKnob.png; "
                "mid 342.5 347 52 53 IrrimothKnob.png; treble 422.5 347.5 52 53 IrrimothKnob.png; "
                "master 502 347.5 52 53 IrrimothKnob.png; presence 582 347.5 52 53 IrrimothKnob.png; "
                "depth 662.5 347 52 53 IrrimothKnob.png"),
    amp ("Mantovel", 1).form (ModelForm::noConvolution).inputGain (-0.8f).outputGain (0.007f).masterBoostDb (14.0f)
        .gainRange (0.0f, 153.0f, 0.391091235f).masterRange (0.0f, 0.3f, 0.203795047f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (mantovelTubes).toneStack (marrowbyToneStack).powerAmp (marrowbyPowerAmp).inputCap (marrowbyInputCap)
        .panel ("MantovelBG.png").backgroundAttribute().toggle (1, "103.5 332.5 54 63 OskerinPower.png")
        .knobs ("bass 295.5 339 50 51 GudrimKnob.png; mid 374.5 340 50 51 GudrimKnob.png; "
                "treble 453.5 339.5 50 51 GudrimKnob.png; depth 532.5 339.5 50 51 GudrimKnob.png; "
                "presence 612 339.5 50 51 GudrimKnob.png; master 691.5 339.5 50 51 GudrimKnob.png"),
    amp ("Ostrand", 0).form (ModelForm::noTubes).inputGain (-5.5f).outputGain (0.0055f).masterBoostDb (14.0f)
        .gainRange (0.0f, 23.0f, 0.515836315f).masterRange (0.0f, 0.3f, 0.203795047f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .toneStack (marrowbyToneStack).powerAmp (marrowbyPowerAmp).inputCap (marrowbyInputCap)
        .panel ("Batch1/OstrandBG.png").toggle (0, "722 345.5 83 53 Batch1/OstrandPower.png")
        .knobs ("gain 266.5 326.5 64 71 Batch1/OstrandKnob.png; treble 341 326.5 64 71 Batch1/OstrandKnob.png; "
                "bass 415 326.5 64 71 Batch1/OstrandKnob.png; mid 489 326.5 64 71 Batch1/OstrandKnob.png; "
                "master 563.5 327 64 71 Batch1/OstrandKnob.png; presence 637.5 326.5 64 71 Batch1/OstrandKnob.png"),
    amp ("Lusarn", 8).inputGain (-0.1f).outputGain (0.008f).masterBoostDb (17.0f).masterToneLink (0.55f)
        .masterBend (1.5f)
        .gainRange (0.0f, 23.0f, 0.738750517f).masterRange (0.0f, 1.0f, 0.143558853f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.3f, 0.85f, 0.685198256f).trebleRange (0.0f, 1.1f, 0.879118156f)
        .tubes (lusarnTubes).tubeStage (1, Tube::Setting::inputGain2, 7.14f).toneStack (baskerelToneStack)
        .powerAmp (lusarnPowerAmp).inputCap (marrowbyInputCap)
        .panel ("Batch1/LusarnBG.png").toggle (0, "149 338 72 59 Batch1/PradisPower.png")
        .knobs ("gain 336 334.5 65 70 Batch1/LusarnKnob.png; presence 401 334.5 65 70 Batch1/LusarnKnob.png; "
                "bass 467 334.5 65 70 Batch1/LusarnKnob.png; mid 532 334.5 65 70 Batch1/LusarnKnob.png; "
                "treble 598 334.5 65 70 Batch1/LusarnKnob.png; master 664 334.5 65 70 Batch1/LusarnKnob.png"),
    amp ("Jostrel", 8).inputGain (-1.8f).outputGain (0.015f).masterBoostDb (14.0f)
        .gainRange (0.0f, 13.0f, 0.896477296f).masterRange (0.0f, 0.3f, 0.203795047f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (jostrelTubes).toneStack (marrowbyToneStack).powerAmp (marrowbyPowerAmp).inputCap (marrowbyInputCap)
        .panel ("Batch1/JostrelBG.png").toggle (0, "148.5 338 74 56 Batch1/JostrelPower.png")
        .knobs ("master 248 331.5 64 71 Batch1/JostrelKnob.png; presence 325 332 64 71 Batch1/JostrelKnob.png; "
                "treble 402 332.5 64 71 Batch1/JostrelKnob.png; mid 479 332.5 64 71 Batch1/JostrelKnob.png; "
                "bass 556 331.5 64 71 Batch1/JostrelKnob.png; gain 633.5 332 64 71 Batch1/JostrelKnob.png"),
    amp ("Olvester", 5).inputGain (-1.0f).outputGain (0.008f).masterBoostDb (16.0f)
        .gainRange (0.0f, 93.0f, 0.296803385f).masterRange (0.0f, 0.7f, 0.16315122f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (pellsworthTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (pellsworthToneStack)
        .powerAmp (olvesterPowerAmp).inputCap (olvesterInputCap)
        .panel ("Batch1/OlvesterBG.png").toggle (0, "159 344 72 59 Batch1/PradisPower.png")
        .knobs ("presence 272.5 350.5 49 51 Batch1/OlvesterKnob.png; bass 343.5 350.5 49 51 Batch1/OlvesterKnob.png; "
                "mid 415 350.5 49 51 Batch1/OlvesterKnob.png; treble 486.5 350.5 49 51 Batch1/OlvesterKnob.png; "
                "master 557.5 350.5 49 51 Batch1/OlvesterKnob.png; gain 628.5 350.5 49 51 Batch1/OlvesterKnob.png"),
    amp ("Selvor", 3).firstLength (512).inputGain (-0.09535f).outputGain (0.071f).masterBoostStart (0.6f)
        .masterBoostDb (8.0f).masterToneLink (0.05f)
        .gainRange (0.0f, 153.0f, 0.608762034f).masterRange (0.0f, 0.18f, 0.315464877f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.1f, 1.25f, 0.656356636f).trebleRange (0.0f, 1.3f, 0.725420071f)
        .tubes (selvorTubes).toneStack (selvorToneStack).powerAmp (selvorPowerAmp).inputCap (selvorInputCap)
        .panel ("Batch1/SelvorBG.png").toggle (6, "694 338.5 72 59 Batch1/PradisPower.png")
        .knobs ("master 584 336 67 70 Batch1/SelvorKnob.png; gain 213.5 336 67 70 Batch1/SelvorKnob.png; "
                "bass 287.5 336 67 70 Batch1/SelvorKnob.png; mid 362.5 336 67 70 Batch1/SelvorKnob.png; "
                "treble 435.5 336 67 70 Batch1/SelvorKnob.png; presence 509.5 336 67 70 Batch1/SelvorKnob.png"),
    amp ("Mellorin", 0).form (ModelForm::noConvolution).inputGain (-6.0f).outputGain (0.6f).masterToneLink (0.025f)
        .powerAmpOff()
        .gainRange (0.0f, 2.0f, 1.0f).midRange (0.0f, 1.1f, 0.879118156f).trebleRange (0.0f, 1.2f, 0.791744069f)
        .toneStack (mellorinToneStack).inputCap (mellorinInputCap)
        .panel ("Batch1/MellorinBG.png").toggle (0, "715.5 332 97 71 Batch1/MellorinPower.png")
        .knobs ("gain 215.5 337.5 63 61 Batch1/MellorinKnob.png; treble 322 338 63 61 Batch1/MellorinKnob.png; "
                "mid 429 338 63 61 Batch1/MellorinKnob.png; bass 536 338 63 61 Batch1/MellorinKnob.png"),
    amp ("Strevin", 0).form (ModelForm::noTubes).inputGain (-5.5f).outputGain (0.0045f).masterBoostDb (14.0f)
        .gainRange (0.0f, 23.0f, 0.515836315f).masterRange (0.0f, 0.3f, 0.203795047f)
        .presenceRange (-8.0f, 35.0f, 0.412156175f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .toneStack (marrowbyToneStack).powerAmp (strevinPowerAmp).inputCap (marrowbyInputCap)
        .panel ("Batch2/StrevinBG.png").toggle (3, "722 345 83 53 Batch2/OstrandPower.png")
        .knobs ("gain 232.5 341.5 55 54 Batch2/Knob400.png; treble 369 341.5 55 54 Batch2/Knob400.png; "
                "bass 504.5 341.5 55 54 Batch2/Knob400.png"),
    amp ("Cavering", 5).inputGain (-1.0f).outputGain (0.009f).masterBoostDb (21.0f).masterToneLink (0.2f)
        .gainRange (0.0f, 23.0f, 0.738750517f).masterRange (0.0f, 1.0f, 0.17718382f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (pellsworthTubes).tubeStage (1, Tube::Setting::inputGain2, 7.14f).toneStack (pellsworthToneStack)
        .powerAmp (pellsworthPowerAmp).inputCap (pellsworthInputCap)
        .panel ("Batch2/CaveringBG.png").toggle (0, "147.5 342 54 63 Batch2/OskerinPower.png")
        .knobs ("presence 303.5 351 52 47 Batch2/CaveringKnob.png; bass 375 351 52 47 Batch2/CaveringKnob.png; "
                "mid 446.5 351 52 47 Batch2/CaveringKnob.png; treble 518 351 52 47 Batch2/CaveringKnob.png; "
                "gain 589 351 52 47 Batch2/CaveringKnob.png; master 660.5 351 52 47 Batch2/CaveringKnob.png"),
    amp ("Rundell", 6).inputGain (-1.5f).interStageGain (2.0f).outputGain (0.013f).masterBoostDb (19.0f)
        .gainRange (0.0f, 700.0f, 0.449965537f).masterRange (0.0f, 0.71f, 0.194184292f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.5f, 0.630929754f)
        .tubes (rundellTubes).toneStack (rundellToneStack).powerAmp (rundellPowerAmp).inputCap (rundellInputCap)
        .panel ("Batch2/RundellBG.png").toggle (0, "728 335 81 66 Batch2/WistralPower.png")
        .knobs ("gain 315 333 69 72 Batch2/RundellKnob.png; treble 429.5 333.5 69 72 Batch2/RundellKnob.png; "
                "master 543.5 333.5 69 72 Batch2/RundellKnob.png"),
    amp ("Ambrith", 3).firstLength (512).inputGain (-0.09535f).outputGain (0.0301f).masterBoostStart (0.6f)
        .masterBoostDb (8.0f).masterToneLink (0.05f)
        .gainRange (0.0f, 453.0f, 0.42596081f).masterRange (0.0f, 0.18f, 0.315464877f)
        .presenceRange (-8.0f, 15.0f, 2.82775877f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.1f, 1.25f, 0.656356636f).trebleRange (0.0f, 1.3f, 0.725420071f)
        .tubes (ambrithTubes).toneStack (ambrithToneStack).powerAmp (sannickPowerAmp).inputCap (selvorInputCap)
        .panel ("Batch2/AmbrithBG.png").toggle (3, "722 344.5 83 53 Batch2/OstrandPower.png")
        .knobs ("master 323 342 55 54 Batch2/Knob400.png; bass 431.5 342 55 54 Batch2/Knob400.png; "
                "treble 540 342 55 54 Batch2/Knob400.png"),
    amp ("Saffel Clean", 3).inputGain (-0.5f).outputGain (0.026f).masterBoostDb (6.0f).masterToneLink (0.1f)
        .gainRange (0.0f, 35.0f, 0.818067899f).masterRange (0.0f, 0.1f, 0.430676558f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 5.53794962f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (saffelCleanTubes).toneStack (saffelCleanToneStack).powerAmp (pellsworthPowerAmp)
        .inputCap (rundellInputCap)
        .panel ("Batch2/SaffelCleanBG.png").toggle (0, "138 331 84 62 Batch2/SaffelCleanPower.png")
        .knobs ("master 261.5 337 58 62 Batch2/SaffelCleanKnob.png; "
                "treble 355.5 337.5 58 62 Batch2/SaffelCleanKnob.png; "
                "mid 449 337.5 58 62 Batch2/SaffelCleanKnob.png; bass 543 337 58 62 Batch2/SaffelCleanKnob.png; "
                "gain 636.5 337 58 62 Batch2/SaffelCleanKnob.png"),
    amp ("Wistral", 6).inputGain (-3.0f).outputGain (0.013f).masterBoostDb (16.0f)
        .gainRange (0.0f, 700.0f, 0.449965537f).masterRange (0.0f, 0.71f, 0.194184292f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 5.53794962f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (rundellTubes).toneStack (wistralToneStack).powerAmp (wistralPowerAmp).inputCap (rundellInputCap)
        .panel ("Batch2/WistralBG.png").toggle (5, "728 335 81 66 Batch2/WistralPower.png")
        .knobs ("gain 202 333.5 69 72 Batch2/RundellKnob.png; bass 287.5 333 69 72 Batch2/RundellKnob.png; "
                "treble 373.5 333.5 69 72 Batch2/RundellKnob.png; presence 458.5 334 69 72 Batch2/RundellKnob.png; "
                "master 544.5 333.5 69 72 Batch2/RundellKnob.png"),
    amp ("Blenvor", 8).inputGain (-0.5f).interStageGain (2.0f).outputGain (0.01f).masterBoostDb (18.0f)
        .gainRange (0.0f, 1500.0f, 0.301029996f).masterRange (0.0f, 0.71f, 0.194184292f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 5.53794962f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.5f, 0.630929754f)
        .tubes (rundellTubes).toneStack (blenvorToneStack).powerAmp (pellsworthPowerAmp).inputCap (rundellInputCap)
        .panel ("Batch3/BlenvorBG.png").toggle (1, "178 338 74 56 Batch3/BlenvorPower.png")
        .knobs ("gain 316 336.5 69 72 Batch3/BlenvorKnob.png; treble 429.5 337.5 69 72 Batch3/BlenvorKnob.png; "
                "master 546.5 332.5 64 71 Batch3/JostrelKnob.png"),
    amp ("Tembric", 3).firstLength (512).inputGain (-0.09535f).outputGain (0.0241f).masterBoostStart (0.6f)
        .masterBoostDb (8.0f).masterToneLink (0.05f)
        .gainRange (0.0f, 453.0f, 0.42596081f).masterRange (0.0f, 0.18f, 0.315464877f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .bassRange (0.0f, 1.5f, 0.630929754f).midRange (0.1f, 1.25f, 0.656356636f)
        .trebleRange (0.0f, 1.5f, 0.630929754f)
        .tubes (selvorTubes).toneStack (tembricToneStack).powerAmp (sannickPowerAmp).inputCap (selvorInputCap)
        .panel ("Batch3/TembricBG.png").toggle (3, "722 344.5 83 53 Batch3/OstrandPower.png")
        .knobs ("master 358.5 341 55 54 Batch3/Knob400.png; treble 466 341 55 54 Batch3/Knob400.png; "
                "bass 575.5 341 55 54 Batch3/Knob400.png"),
    amp ("Pellrow", 3).firstLength (512).inputGain (-0.09535f).outputGain (0.141f).masterBoostStart (0.6f)
        .masterBoostDb (8.0f).masterToneLink (0.05f)
        .gainRange (0.0f, 153.0f, 0.608762034f).masterRange (0.0f, 0.18f, 0.315464877f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.1f, 1.25f, 0.656356636f).trebleRange (0.0f, 1.3f, 0.725420071f)
        .tubes (selvorTubes).toneStack (ambrithToneStack).powerAmp (sannickPowerAmp).inputCap (selvorInputCap)
        .panel ("Batch3/PellrowBG.png").toggle (4, "722 345 83 53 Batch3/OstrandPower.png")
        .knobs ("master 293.5 342 55 54 Batch3/Knob400.png; treble 401.5 342 55 54 Batch3/Knob400.png; "
                "bass 510.5 342 55 54 Batch3/Knob400.png; mid 619 342 55 54 Batch3/Knob400.png"),
    amp ("Brosmere", 0).form (ModelForm::noTubes).inputGain (-5.5f).outputGain (0.0035f).masterBoostDb (18.0f)
        .gainRange (0.0f, 23.0f, 0.515836315f).masterRange (0.0f, 0.3f, 0.203795047f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .toneStack (marrowbyToneStack).powerAmp (marrowbyPowerAmp).inputCap (marrowbyInputCap)
        .panel ("Batch3/BrosmereBG.png").toggle (0, "715.5 332.5 97 71 Batch3/MellorinPower.png")
        .knobs ("gain 201.5 349.5 43 43 Batch3/BrosmereKnob.png; bass 283 349.5 43 43 Batch3/BrosmereKnob.png; "
                "mid 364.5 349.5 43 43 Batch3/BrosmereKnob.png; treble 446.5 349.5 43 43 Batch3/BrosmereKnob.png; "
                "master 527.5 349.5 43 43 Batch3/BrosmereKnob.png"),
    amp ("Brevvan", 6).inputGain (-0.2f).outputGain (0.009f).masterBoostDb (39.0f).masterToneLink (0.15f)
        .gainRange (0.0f, 23.0f, 0.340298164f).masterRange (0.0f, 10.0f, 0.111535139f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.3f, 0.85f, 0.685198256f).trebleRange (0.0f, 1.1f, 0.879118156f)
        .tubes (brevvanTubes).tubeStage (1, Tube::Setting::inputGain2, 7.14f).toneStack (baskerelToneStack)
        .powerAmp (pellsworthPowerAmp).inputCap (marrowbyInputCap)
        .panel ("Batch4/BrevvanBG.png").toggle (6, "732 340 76 62 Batch4/HarrowmelPower.png")
        .knobs ("gain 256.5 336.5 67 70 Batch4/LusarnKnob.png; bass 333 336 67 70 Batch4/LusarnKnob.png; "
                "mid 410.5 336.5 67 70 Batch4/LusarnKnob.png; treble 487 336 67 70 Batch4/LusarnKnob.png; "
                "master 564.5 335.5 67 70 Batch4/LusarnKnob.png; presence 641.5 335.5 67 70 Batch4/LusarnKnob.png"),
    amp ("Kittamar", 8).inputGain (-0.2f).interStageGain (2.0f).outputGain (0.013f).masterBoostDb (2.0f)
        .masterToneLink (0.12f)
        .gainRange (0.0f, 23.0f, 0.283803723f).masterRange (0.0f, 0.045f, 0.854755646f)
        .presenceRange (-8.0f, 18.0f, 0.588083182f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.3f, 0.85f, 0.685198256f).trebleRange (0.0f, 1.5f, 0.630929754f)
        .tubes (kittamarTubes).tubeStage (1, Tube::Setting::inputGain2, 7.14f).toneStack (kittamarToneStack)
        .powerAmp (kittamarPowerAmp).inputCap (marrowbyInputCap)
        .panel ("Batch4/KittamarBG.png").toggle (0, "150 342 76 62 Batch4/HarrowmelPower.png")
        .knobs ("gain 343.5 336 67 70 Batch4/SelvorKnob.png; treble 429.5 336 67 70 Batch4/SelvorKnob.png; "
                "master 515 336 67 70 Batch4/SelvorKnob.png"),
    amp ("Wilbrack", 8).inputGain (-0.1f).outputGain (0.015f).masterBoostDb (27.0f).masterToneLink (0.25f)
        .gainRange (0.0f, 23.0f, 0.738750517f).masterRange (0.0f, 3.0f, 0.138335189f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.3f, 0.85f, 0.685198256f).trebleRange (0.0f, 1.1f, 0.879118156f)
        .tubes (lusarnTubes).tubeStage (1, Tube::Setting::inputGain2, 7.14f).toneStack (wilbrackToneStack)
        .powerAmp (pellsworthPowerAmp).inputCap (marrowbyInputCap)
        .panel ("Batch4/WilbrackBG.png").toggle (0, "104.5 345 72 59 Batch4/WilbrackPower.png")
        .knobs ("gain 257 351.5 49 51 Batch4/WilbrackKnob.png; treble 332 352 49 51 Batch4/WilbrackKnob.png; "
                "mid 407 351.5 49 51 Batch4/WilbrackKnob.png; bass 482 352 49 51 Batch4/WilbrackKnob.png; "
                "master 557 351.5 49 51 Batch4/WilbrackKnob.png; presence 632 351.5 49 51 Batch4/WilbrackKnob.png"),
    amp ("Drummock", 3).firstLength (512).inputGain (-1.5f).outputGain (0.0141f).masterBoostStart (0.6f)
        .masterBoostDb (8.0f).masterToneLink (0.05f)
        .gainRange (0.0f, 83.0f, 1.31521911f).masterRange (0.0f, 0.18f, 0.315464877f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.1f, 1.25f, 0.656356636f).trebleRange (0.0f, 1.3f, 0.725420071f)
        .tubes (drummockTubes).toneStack (selvorToneStack).powerAmp (sannickPowerAmp).inputCap (selvorInputCap)
        .panel ("Batch4/DrummockBG.png").toggle (6, "694 338.5 72 59 Batch4/PradisPower.png")
        .knobs ("master 584 336 67 70 Batch4/SelvorKnob.png; gain 213.5 336 67 70 Batch4/SelvorKnob.png; "
                "bass 287.5 336 67 70 Batch4/SelvorKnob.png; mid 362.5 336 67 70 Batch4/SelvorKnob.png; "
                "treble 435.5 336 67 70 Batch4/SelvorKnob.png; presence 509.5 336 67 70 Batch4/SelvorKnob.png"),
    amp ("Corvallen", 6).inputGain (-0.2f).outputGain (0.01f).masterBoostDb (19.0f).masterToneLink (0.15f)
        .gainRange (0.0f, 23.0f, 0.283803723f).masterRange (0.0f, 1.0f, 0.17718382f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.3f, 0.85f, 0.685198256f).trebleRange (0.0f, 1.1f, 0.879118156f)
        .tubes (brevvanTubes).tubeStage (1, Tube::Setting::inputGain2, 7.14f).toneStack (baskerelToneStack)
        .powerAmp (pellsworthPowerAmp).inputCap (marrowbyInputCap)
        .panel ("Batch4/CorvallenBG.png").toggle (1, "148.5 339.5 74 56 Batch4/JostrelPower.png")
        .knobs ("master 305 333 58 71 Batch4/FostrumKnob.png; presence 368 333 58 71 Batch4/FostrumKnob.png; "
                "depth 429 333 58 71 Batch4/FostrumKnob.png; bass 488 333 58 71 Batch4/FostrumKnob.png; "
                "mid 546 333 58 71 Batch4/FostrumKnob.png; treble 607 333 58 71 Batch4/FostrumKnob.png; "
                "gain 667 333 58 71 Batch4/FostrumKnob.png"),
    amp ("Mellorin Drive", 0).form (ModelForm::gainStagesOnly).inputGain (-6.0f).outputGain (0.04f)
        .masterBoostStart (0.25f).masterBoostDb (36.0f)
        .gainRange (0.0f, 2.0f, 1.0f).masterRange (0.0f, 22.7f, 0.285337608f).presenceRange (-8.0f, 12.0f, 0.756470797f)
        .depthRange (-11.0f, 6.0f, 1.59227752f).midRange (0.0f, 1.1f, 0.879118156f)
        .trebleRange (0.0f, 1.2f, 0.791744069f)
        .toneStack (mellorinToneStack).powerAmp (pellsworthPowerAmp).inputCap (mellorinInputCap)
        .panel ("Batch1/MellorinBGDrive.png").toggle (0, "715.5 332 97 71 Batch1/MellorinPower.png")
        .knobs ("gain 215.5 337.5 63 61 Batch1/MellorinKnob.png; treble 322 338 63 61 Batch1/MellorinKnob.png; "
                "mid 429 338 63 61 Batch1/MellorinKnob.png; bass 536 338 63 61 Batch1/MellorinKnob.png"),
    amp ("Quembly", 6).inputGain (-0.2f).outputGain (0.015f).masterBoostDb (20.0f).masterToneLink (0.15f)
        .gainRange (0.0f, 23.0f, 0.396265286f).masterRange (0.0f, 1.0f, 0.17718382f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.3f, 0.85f, 0.685198256f).trebleRange (0.0f, 1.1f, 0.879118156f)
        .tubes (brevvanTubes).tubeStage (1, Tube::Setting::inputGain2, 7.14f).toneStack (baskerelToneStack)
        .powerAmp (pellsworthPowerAmp).inputCap (marrowbyInputCap)
        .panel ("Batch4/QuemblyBG.png").toggle (1, "147.5 341.5 54 63 Batch4/OskerinPower.png")
        .knobs ("presence 285.5 350.5 52 47 Batch4/QuemblyKnob.png; bass 357 350.5 52 47 Batch4/QuemblyKnob.png; "
                "mid 428 350.5 52 47 Batch4/QuemblyKnob.png; treble 499 350.5 52 47 Batch4/QuemblyKnob.png; "
                "gain 571 350.5 52 47 Batch4/QuemblyKnob.png; master 642 350.5 52 47 Batch4/QuemblyKnob.png"),
    amp ("Vondral", 5).inputGain (-0.2f).outputGain (0.015f).masterBoostDb (38.0f).masterToneLink (0.25f)
        .gainRange (0.0f, 93.0f, 0.296803385f).masterRange (0.0f, 10.0f, 0.111535139f)
        .presenceRange (-8.0f, 12.0f, 3.10628372f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (pellsworthTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (pellsworthToneStack)
        .powerAmp (pellsworthPowerAmp).inputCap (olvesterInputCap)
        .panel ("Batch4/VondralBG.png").toggle (7, "741.5 336 76 62 Batch4/HarrowmelPower.png")
        .knobs ("gain 235.5 332.5 67 70 Batch4/BaskerelKnob.png; bass 307 332.5 67 70 Batch4/BaskerelKnob.png; "
                "mid 378 332.5 67 70 Batch4/BaskerelKnob.png; treble 449.5 333 67 70 Batch4/BaskerelKnob.png; "
                "presence 520.5 332.5 67 70 Batch4/BaskerelKnob.png; depth 592 332.5 67 70 Batch4/BaskerelKnob.png; "
                "master 663.5 332.5 67 70 Batch4/BaskerelKnob.png"),
    amp ("Saffel Drive", 5).inputGain (-1.25f).outputGain (0.012f).masterBoostDb (6.0f).masterToneLink (0.1f)
        .gainRange (0.0f, 125.0f, 0.274434541f).masterRange (0.0f, 0.08f, 0.333333333f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 5.53794962f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (saffelDriveTubes).tubeStage (1, Tube::Setting::inputGain2, 2.14f).toneStack (saffelCleanToneStack)
        .powerAmp (pellsworthPowerAmp).inputCap (rundellInputCap)
        .panel ("Batch4/SaffelDriveBG.png").toggle (0, "138 331 84 62 Batch4/SaffelCleanPower.png")
        .knobs ("master 261.5 337 58 62 Batch4/SaffelCleanKnob.png; "
                "treble 355.5 337.5 58 62 Batch4/SaffelCleanKnob.png; "
                "mid 449 337.5 58 62 Batch4/SaffelCleanKnob.png; bass 543 337 58 62 Batch4/SaffelCleanKnob.png; "
                "gain 636.5 337 58 62 Batch4/SaffelCleanKnob.png"),
    amp ("Trasker", 8).inputGain (-0.6f).interStageGain (0.5f).outputGain (0.017f).masterBoostDb (2.0f)
        .masterToneLink (0.2f)
        .gainRange (0.0f, 73.0f, 0.277403125f).masterRange (0.0f, 0.07f, 0.272490597f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 12.0f, 3.18361239f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (traskerTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (traskerToneStack)
        .powerAmp (sannickPowerAmp).inputCap (traskerInputCap)
        .panel ("Batch5/TraskerBG.png").toggle (7, "767 323 53 72 Batch5/TraskerPower.png")
        .knobs ("gain 183 342 49 50 Batch5/traskerKnob.png; bass 258 342 49 50 Batch5/traskerKnob.png; "
                "mid 333 342 49 50 Batch5/traskerKnob.png; treble 408 342 49 50 Batch5/traskerKnob.png; "
                "master 483 342 49 50 Batch5/traskerKnob.png; depth 558 342 49 50 Batch5/traskerKnob.png; "
                "presence 632.5 342 49 50 Batch5/traskerKnob.png"),
    amp ("Sturrow", 8).inputGain (-0.3f).interStageGain (0.5f).outputGain (0.019f).masterBoostDb (2.0f)
        .masterToneLink (0.05f)
        .gainRange (0.0f, 73.0f, 0.277403125f).masterRange (0.0f, 0.07f, 0.272490597f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (coskinTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (sturrowToneStack)
        .powerAmp (sannickPowerAmp).inputCap (coskinInputCap)
        .panel ("Batch5/SturrowBG.png").toggle (0, "100.5 331.5 55 68 Batch5/SturrowPower.png")
        .knobs ("master 233.5 342 46 48 Batch5/SturrowKnob.png; gain 717.5 342 46 48 Batch5/SturrowKnob.png; "
                "depth 304 342 46 48 Batch5/SturrowKnob.png; presence 373 342 46 48 Batch5/SturrowKnob.png; "
                "bass 511.5 342 46 48 Batch5/SturrowKnob.png; mid 580 342 46 48 Batch5/SturrowKnob.png; "
                "treble 649 342 46 48 Batch5/SturrowKnob.png"),
    amp ("Alvastin", 8).inputGain (-3.0f).interStageGain (0.5f).outputGain (0.016f).masterBoostDb (2.0f)
        .masterToneLink (0.2f)
        .gainRange (0.0f, 73.0f, 0.277403125f).masterRange (0.0f, 0.07f, 0.272490597f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (traskerTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (traskerToneStack)
        .powerAmp (sannickPowerAmp).inputCap (traskerInputCap)
        .panel ("Batch5/AlvastinBG.png").toggle (6, "691.5 338 74 56 Batch5/JostrelPower.png")
        .knobs ("presence 215 331.5 64 71 Batch5/FostrumKnob.png; bass 289.5 331.5 64 71 Batch5/FostrumKnob.png; "
                "mid 363.5 331.5 64 71 Batch5/FostrumKnob.png; treble 438 331.5 64 71 Batch5/FostrumKnob.png; "
                "master 512 331.5 64 71 Batch5/FostrumKnob.png; gain 586.5 331.5 64 71 Batch5/FostrumKnob.png"),
    amp ("Kalbrun", 8).inputGain (-0.6f).interStageGain (0.5f).outputGain (0.011f).masterBoostDb (18.0f)
        .masterToneLink (0.4f)
        .gainRange (0.0f, 73.0f, 0.277403125f).masterRange (0.0f, 2.07f, 0.116877272f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 12.0f, 3.62799362f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (kalbrunTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (kalbrunToneStack)
        .powerAmp (sannickPowerAmp).inputCap (traskerInputCap)
        .panel ("Batch5/KalbrunBG.png").toggle (0, "735.5 340.5 79 54 Batch5/KalbrunPower.png")
        .knobs ("presence 290.5 348.5 39 41 Batch5/HaskithKnob.png; depth 353 348.5 39 41 Batch5/HaskithKnob.png; "
                "bass 416 348.5 39 41 Batch5/HaskithKnob.png; mid 479 348.5 39 41 Batch5/HaskithKnob.png; "
                "treble 542.5 348.5 39 41 Batch5/HaskithKnob.png; master 604.5 348.5 39 41 Batch5/HaskithKnob.png; "
                "gain 667.5 348.5 39 41 Batch5/HaskithKnob.png"),
    amp ("Yornwell", 8).inputGain (-0.3f).interStageGain (0.5f).outputGain (0.014f).masterBoostDb (28.0f)
        .masterToneLink (0.2f)
        .gainRange (0.0f, 73.0f, 0.277403125f).masterRange (0.0f, 5.7f, 0.0998271534f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 6.0f, 1.0f).midRange (0.2f, 0.85f, 0.896477296f)
        .trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (traskerTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (yornwellToneStack)
        .powerAmp (sannickPowerAmp).inputCap (traskerInputCap)
        .panel ("Batch5/YornwellBG.png").toggle (7, "693.5 338.5 72 59 Batch5/PradisPower.png")
        .knobs ("depth 269 335.5 59 70 Batch5/YornwellKnob.png; presence 329 335.5 59 70 Batch5/YornwellKnob.png; "
                "bass 388 335.5 59 70 Batch5/YornwellKnob.png; mid 448 335.5 59 70 Batch5/YornwellKnob.png; "
                "treble 508 335.5 59 70 Batch5/YornwellKnob.png; gain 568 335.5 59 70 Batch5/YornwellKnob.png; "
                "master 628 335 59 70 Batch5/YornwellKnob.png"),
    amp ("Quillet", 8).inputGain (-0.8f).interStageGain (0.5f).outputGain (0.021f).masterBoostDb (2.0f)
        .masterToneLink (0.15f)
        .gainRange (0.0f, 73.0f, 0.277403125f).masterRange (0.0f, 0.07f, 0.272490597f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 10.0f, 1.07194256f)
        .midRange (0.08f, 0.85f, 0.458857948f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (kalbrunTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (quilletToneStack)
        .powerAmp (sannickPowerAmp).inputCap (traskerInputCap)
        .panel ("Batch6/QuilletBG.png").toggle (0, "722.5 332.5 87 66 Batch6/QuilletPower.png")
        .knobs ("gain 229 329.5 70 74 Batch6/QuilletKnob.png; depth 300 329.5 70 74 Batch6/QuilletKnob.png; "
                "presence 370 329.5 70 74 Batch6/QuilletKnob.png; bass 440 329.5 70 74 Batch6/QuilletKnob.png; "
                "mid 511 329.5 70 74 Batch6/QuilletKnob.png; treble 581 329.5 70 74 Batch6/QuilletKnob.png; "
                "master 651 329.5 70 74 Batch6/QuilletKnob.png"),
    amp ("Gudrim", 8).inputGain (-0.8f).interStageGain (0.5f).outputGain (0.021f).masterBoostDb (2.0f)
        .masterToneLink (0.2f)
        .gainRange (0.0f, 73.0f, 0.277403125f).masterRange (0.0f, 0.07f, 0.272490597f)
        .presenceRange (-8.0f, 15.0f, 0.939734509f).depthRange (-11.0f, 10.0f, 1.07194256f)
        .midRange (0.2f, 1.45f, 0.84429184f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (gudrimTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (gudrimToneStack)
        .powerAmp (sannickPowerAmp).inputCap (traskerInputCap)
        .panel ("Batch6/GudrimBG.png").toggle (0, "102.5 333.5 54 63 Batch6/OskerinPower.png")
        .knobs ("gain 276 339.5 50 51 Batch6/GudrimKnob.png; bass 347.5 339.5 50 51 Batch6/GudrimKnob.png; "
                "mid 418.5 339.5 50 51 Batch6/GudrimKnob.png; treble 490.5 339.5 50 51 Batch6/GudrimKnob.png; "
                "presence 561.5 339.5 50 51 Batch6/GudrimKnob.png; depth 633 340 50 51 Batch6/GudrimKnob.png; "
                "master 704 340 50 51 Batch6/GudrimKnob.png"),
    amp ("Pradis", 8).inputGain (-1.6f).outputGain (0.016f).masterBoostDb (2.0f).masterToneLink (0.2f)
        .gainRange (0.0f, 73.0f, 0.277403125f).masterRange (0.0f, 0.07f, 0.272490597f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 10.0f, 1.07194256f)
        .bassRange (0.0f, 1.5f, 0.630929754f).midRange (0.2f, 0.85f, 0.270238154f)
        .trebleRange (0.0f, 1.5f, 0.630929754f)
        .tubes (kalbrunTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (pradisToneStack)
        .powerAmp (sannickPowerAmp).inputCap (traskerInputCap)
        .panel ("Batch6/PradisBG.png").toggle (1, "739 336 72 59 Batch6/PradisPower.png")
        .knobs ("gain 235.5 338 52 55 Batch6/PradisKnob.png; presence 307.5 338 52 55 Batch6/PradisKnob.png; "
                "depth 380 338 52 55 Batch6/PradisKnob.png; bass 453 338 52 55 Batch6/PradisKnob.png; "
                "mid 526 338 52 55 Batch6/PradisKnob.png; treble 598.5 338 52 55 Batch6/PradisKnob.png; "
                "master 671 338 52 55 Batch6/PradisKnob.png"),
    amp ("Fostrum", 5).inputGain (-1.0f).interStageGain (2.0f).outputGain (0.057f).masterBoostDb (28.0f)
        .gainRange (0.0f, 93.0f, 0.296803385f).masterRange (0.0f, 1.8f, 0.154039222f)
        .presenceRange (-8.0f, 12.0f, 0.756470797f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .bassRange (0.0f, 1.5f, 0.630929754f).midRange (0.2f, 0.85f, 0.896477296f)
        .trebleRange (0.0f, 1.5f, 0.630929754f)
        .tubes (pellsworthTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (pradisToneStack)
        .powerAmp (pellsworthPowerAmp).inputCap (mellorinInputCap)
        .panel ("Batch6/FostrumBG.png").toggle (0, "95 341.5 54 63 Batch6/FostrumPower.png")
        .knobs ("presence 280 330.5 64 71 Batch6/FostrumKnob.png; treble 361 330.5 64 71 Batch6/FostrumKnob.png; "
                "mid 443 330.5 64 71 Batch6/FostrumKnob.png; bass 525.5 330.5 64 71 Batch6/FostrumKnob.png; "
                "gain 607 330.5 64 71 Batch6/FostrumKnob.png; master 688 330.5 64 71 Batch6/FostrumKnob.png"),
    amp ("Ondrick", 8).inputGain (-0.4f).interStageGain (0.5f).outputGain (0.016f).masterBoostDb (2.0f)
        .masterToneLink (0.05f)
        .gainRange (0.0f, 73.0f, 0.277403125f).masterRange (0.0f, 0.07f, 0.272490597f)
        .presenceRange (-8.0f, 15.0f, 0.939734509f).depthRange (-11.0f, 6.0f, 1.59227752f)
        .midRange (0.2f, 0.85f, 0.896477296f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (coskinTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (coskinToneStack)
        .powerAmp (sannickPowerAmp).inputCap (coskinInputCap)
        .panel ("Batch6/OndrickBG.png").toggle (5, "739 336 72 59 Batch6/PradisPower.png")
        .knobs ("gain 247 335 67 70 Batch6/YornwellKnob.png; bass 338.5 335 67 70 Batch6/YornwellKnob.png; "
                "mid 430 335 67 70 Batch6/YornwellKnob.png; treble 521 335 67 70 Batch6/YornwellKnob.png; "
                "master 612.5 335 67 70 Batch6/YornwellKnob.png"),
    amp ("Cradwick", 8).inputGain (-1.6f).interStageGain (0.5f).outputGain (0.012f).masterBoostDb (2.0f)
        .masterToneLink (0.2f)
        .gainRange (0.0f, 73.0f, 0.277403125f).masterRange (0.0f, 0.07f, 0.272490597f)
        .presenceRange (-8.0f, 15.0f, 0.656356636f).depthRange (-11.0f, 10.0f, 1.07194256f)
        .midRange (0.2f, 0.85f, 0.270238154f).trebleRange (0.0f, 1.0f, 1.0f)
        .tubes (kalbrunTubes).tubeStage (1, Tube::Setting::inputGain2, 5.14f).toneStack (cradwickToneStack)
        .powerAmp (sannickPowerAmp).inputCap (traskerInputCap)
        .panel ("Batch6/CradwickBG.png").toggle (0, "739 336 72 59 Batch6/PradisPower.png")
        .knobs ("gain 242 335.5 67 70 Batch6/YornwellKnob.png; bass 312 335.5 67 70 Batch6/YornwellKnob.png; "
                "mid 380 335.5 67 70 Batch6/YornwellKnob.png; treble 448 335.5 67 70 Batch6/YornwellKnob.png; "
                "presence 516.5 335.5 67 70 Batch6/YornwellKnob.png; "
                "depth 585.5 335.5 67 70 Batch6/YornwellKnob.png; master 654 335.5 67 70 Batch6/YornwellKnob.png"),
    amp ("Norvast", 1).inputGain (-100.0f).outputGain (4.0f)
        .gainRange (0.0f, 223.0f, 0.269292298f).masterRange (0.04f, 2.0f, 0.971111998f).bassRange (0.0f, 2.0f, 0.5f)
        .trebleRange (0.0f, 2.0f, 0.5f)
        .tubes (norvastTubes).toneStack (norvastToneStack).powerAmp (bypassedPowerAmp)
        .panel ("Bass/Norvast.png").fatKnobs().toggle (1, "618.5 351 77.5 56.5 Bass/NorvastPower.png")
        .knobs ("master 559 330.5 49 100 Bass/kb400.png; bass 348 330.5 49 100 Bass/kb400.png; "
                "mid 418.5 330.5 49 100 Bass/kb400.png; treble 488.5 330.5 49 100 Bass/kb400.png; "
                "gain 276.5 330.5 49 100 Bass/kb400.png"),
    amp ("Ilvernis", 1).inputGain (-100.0f).outputGain (1.5f)
        .gainRange (0.0f, 223.0f, 0.269292298f).masterRange (0.04f, 2.0f, 0.971111998f).bassRange (0.0f, 2.0f, 0.5f)
        .trebleRange (0.0f, 2.0f, 0.5f)
        .tubes (norvastTubes).toneStack (norvastToneStack).powerAmp (bypassedPowerAmp)
        .panel ("Bass/Ilvernis.png").toggle (1, "621 354.5 83 53 Bass/OstrandPower.png")
        .knobs ("master 555 352.5 49 51 Bass/WilbrackKnob.png; bass 344 352.5 49 51 Bass/WilbrackKnob.png; "
                "mid 414.5 352.5 49 51 Bass/WilbrackKnob.png; treble 485 352.5 49 51 Bass/WilbrackKnob.png; "
                "gain 273 352.5 49 51 Bass/WilbrackKnob.png"),
    amp ("Kelvast", 1).inputGain (-100.0f).outputGain (3.0f)
        .gainRange (0.0f, 223.0f, 0.269292298f).masterRange (0.04f, 2.0f, 0.971111998f).bassRange (0.0f, 2.0f, 0.5f)
        .trebleRange (0.0f, 2.0f, 0.5f)
        .tubes (kelvastTubes).toneStack (norvastToneStack).powerAmp (bypassedPowerAmp)
        .panel ("Bass/Kelvast.png").toggle (1, "644.5 344 77.5 56.5 Bass/NorvastPower.png")
        .knobs ("master 572 351 39 41 Bass/HaskithKnob.png; bass 316 351 39 41 Bass/HaskithKnob.png; "
                "mid 399 351 39 41 Bass/HaskithKnob.png; treble 487 351 39 41 Bass/HaskithKnob.png; "
                "gain 227.5 351 39 41 Bass/HaskithKnob.png"),
    amp ("Gorrabel", 1).inputGain (-100.0f).outputGain (4.0f)
        .gainRange (0.0f, 223.0f, 0.269292298f).masterRange (0.04f, 2.0f, 0.971111998f).bassRange (0.0f, 2.0f, 0.5f)
        .trebleRange (0.0f, 2.0f, 0.5f)
        .tubes (norvastTubes).toneStack (norvastToneStack).powerAmp (bypassedPowerAmp)
        .panel ("Bass/Gorrabel.png").toggle (1, "665 353.5 77.5 56.5 Bass/NorvastPower.png")
        .knobs ("master 597 358 49 51 Bass/WilbrackKnob.png; bass 341 358 49 51 Bass/WilbrackKnob.png; "
                "mid 426.5 358 49 51 Bass/WilbrackKnob.png; treble 512 358 49 51 Bass/WilbrackKnob.png; "
                "gain 255.5 358 49 51 Bass/WilbrackKnob.png"),
    amp ("Haskith", 1).inputGain (-100.0f).outputGain (4.0f)
        .gainRange (0.0f, 223.0f, 0.269292298f).masterRange (0.04f, 2.0f, 0.971111998f).bassRange (0.0f, 2.0f, 0.5f)
        .trebleRange (0.0f, 2.0f, 0.5f)
        .tubes (norvastTubes).toneStack (norvastToneStack).powerAmp (bypassedPowerAmp)
        .panel ("Bass/Haskith.png").toggle (1, "665 353.5 77.5 56.5 Bass/NorvastPower.png")
        .knobs ("master 603.5 362 39 41 Bass/HaskithKnob.png; bass 346 362 39 41 Bass/HaskithKnob.png; "
                "mid 431.5 362 39 41 Bass/HaskithKnob.png; treble 516.5 362 39 41 Bass/HaskithKnob.png; "
                "gain 259 362 39 41 Bass/HaskithKnob.png"),
    pedal ("Fentrim", 1).firstLength (512).inputGain (-100.0f).outputGain (3.0f)
        .gainRange (0.0f, 23.0f, 0.283803723f).masterRange (0.04f, 2.0f, 0.971111998f)
        .trebleRange (-0.93f, 1.43f, 0.623591886f)
        .tubes (norvastTubes).toneStack (fentrimToneStack).powerAmp (bypassedPowerAmp)
        .panel ("Fentrim.png").toggle (0, "106 269.5 74 112 plevinSwitch.png")
        .knobs ("gain 57 88 73 71 KobrinKnob.png; master 154 88 73 71 KobrinKnob.png"),
    pedal ("Kobrin", 1).firstLength (512).inputGain (-100.0f).outputGain (3.0f)
        .gainRange (0.0f, 143.0f, 0.218583591f).masterRange (0.04f, 2.0f, 0.971111998f)
        .trebleRange (-0.93f, 1.63f, 0.5810677f)
        .tubes (kelvastTubes).toneStack (fentrimToneStack).powerAmp (bypassedPowerAmp)
        .panel ("Kobrin.png").toggle (0, "108 286.5 74 112 plevinSwitch.png")
        .knobs ("master 108 143.5 73 71 KobrinKnob.png; treble 44 67.5 73 71 KobrinKnob.png; "
                "gain 167 67.5 73 71 KobrinKnob.png"),
    pedal ("Ratchel", 1).inputGain (-100.0f).outputGain (3.0f)
        .gainRange (0.0f, 223.0f, 0.362778125f).masterRange (0.04f, 2.0f, 0.971111998f)
        .trebleRange (-0.93f, 1.63f, 0.5810677f)
        .tubes (ratchelTubes).toneStack (fentrimToneStack).powerAmp (bypassedPowerAmp)
        .panel ("Ratchel.png").toggle (0, "108 286.5 74 112 plevinSwitch.png")
        .knobs ("master 117.5 156 55 58 RatchelKnob.png; gain 52 75 55 58 RatchelKnob.png; "
                "treble 182.5 75 55 58 RatchelKnob.png"),
    pedal ("Mirvis", 1).firstLength (512).inputGain (-100.0f)
        .gainRange (0.0f, 143.0f, 0.289064826f).masterRange (0.04f, 2.0f, 0.971111998f)
        .trebleRange (-0.93f, 1.63f, 0.5810677f)
        .tubes (kelvastTubes).toneStack (fentrimToneStack).powerAmp (bypassedPowerAmp)
        .panel ("Mirvis.png").toggle (0, "169 286.5 74 112 plevinSwitch.png")
        .knobs ("treble 117.5 85 53 62 SpurnelKnob.png; gain 46 85 53 62 SpurnelKnob.png; "
                "master 191 85 53 62 SpurnelKnob.png"),
    pedal ("Quasset", 1).firstLength (512).inputGain (-100.0f).outputGain (3.0f)
        .gainRange (0.0f, 23.0f, 0.515836315f).masterRange (0.04f, 2.0f, 0.971111998f)
        .trebleRange (-0.93f, 1.63f, 0.5810677f)
        .tubes (kelvastTubes).toneStack (fentrimToneStack).powerAmp (bypassedPowerAmp)
        .panel ("Quasset.png").toggle (0, "110 255.5 74 112 plevinSwitch.png")
        .knobs ("master 40 49.5 101 91 QuassetKnob.png; gain 158 49.5 101 91 QuassetKnob.png; "
                "treble 104.5 141 101 91 QuassetKnob.png"),
    pedal ("Volpin", 1).inputGain (-100.0f).outputGain (3.0f)
        .gainRange (0.0f, 143.0f, 0.47270658f).masterRange (0.04f, 2.0f, 0.971111998f)
        .trebleRange (-0.93f, 1.63f, 0.5810677f)
        .tubes (volpinTubes).toneStack (fentrimToneStack).powerAmp (bypassedPowerAmp)
        .panel ("Volpin.png").toggle (0, "108 286.5 74 112 plevinSwitch.png")
        .knobs ("master 119 149 53 62 SpurnelKnob.png; gain 52 67 53 62 SpurnelKnob.png; "
                "treble 184 67 53 62 SpurnelKnob.png"),
    pedal ("Orrant", 1).firstLength (512).inputGain (-100.0f).outputGain (3.0f)
        .gainRange (0.0f, 123.0f, 0.241828636f).masterRange (0.04f, 2.0f, 0.971111998f)
        .trebleRange (-0.93f, 1.43f, 0.623591886f)
        .tubes (norvastTubes).toneStack (fentrimToneStack).powerAmp (bypassedPowerAmp)
        .panel ("Orrant.png").toggle (0, "105 255 74 112 plevinSwitch.png")
        .knobs ("master 42.5 71.5 73 71 KobrinKnob.png; treble 105.5 142.5 73 71 KobrinKnob.png; "
                "gain 168 71.5 73 71 KobrinKnob.png"),
    pedal ("Lathom", 1).firstLength (512).inputGain (-100.0f).outputGain (3.0f)
        .gainRange (0.0f, 223.0f, 0.269292298f).masterRange (0.04f, 2.0f, 0.971111998f)
        .trebleRange (-0.93f, 1.43f, 0.623591886f)
        .tubes (norvastTubes).toneStack (fentrimToneStack).powerAmp (bypassedPowerAmp)
        .panel ("Lathom.png").toggle (0, "111 287 74 112 plevinSwitch.png")
        .knobs ("treble 43.5 71.5 82 82 lathomKnob.png; master 106 154 82 82 lathomKnob.png; "
                "gain 166.5 71.5 82 81 lathomKnob.png"),
    pedal ("Spurnel", 1).firstLength (512).inputGain (-100.0f).outputGain (3.0f)
        .gainRange (0.0f, 143.0f, 0.289064826f).masterRange (0.04f, 2.0f, 0.971111998f)
        .trebleRange (-0.93f, 1.63f, 0.5810677f)
        .tubes (kelvastTubes).toneStack (fentrimToneStack).powerAmp (bypassedPowerAmp)
        .panel ("Spurnel.png").toggle (0, "110 279.5 74 112 plevinSwitch.png")
        .knobs ("treble 119.5 117.5 53 62 SpurnelKnob.png; gain 51 117.5 53 62 SpurnelKnob.png; "
                "master 187 117.5 53 62 SpurnelKnob.png"),
    pedal ("Hobbet", 1).firstLength (512).inputGain (-100.0f).outputGain (3.0f)
        .gainRange (0.0f, 223.0f, 0.269292298f).masterRange (0.04f, 2.0f, 0.971111998f)
        .trebleRange (-0.93f, 1.43f, 0.623591886f)
        .tubes (norvastTubes).toneStack (fentrimToneStack).powerAmp (bypassedPowerAmp)
        .panel ("Hobbet.png").toggle (0, "108 286.5 74 112 plevinSwitch.png")
        .knobs ("master 114 149 66 66 lathomKnob.png; gain 50 74.5 66 66 lathomKnob.png; "
                "treble 176.5 74.5 66 66 lathomKnob.png"),
};
// clang-format on

const int modelCount = (int) (sizeof (models) / sizeof (models[0]));

// The display name with every space removed, e.g. "Saffel Clean" becomes "SaffelClean".
// CollectionModel reports it as its name, and tableName builds on it.
juce::String nameText (const ModelRow& row)
{
    return juce::String (row.displayName).removeCharacters (" ");
}

// For a row whose form runs convolution this is "Collection" plus nameText, so Saffel Clean would
// give "CollectionSaffelClean". Otherwise it is empty, which tableOf in CollectionModel replaces
// with Pellsworth's table.
juce::String tableName (const ModelRow& row)
{
    return runsConvolution (row.form) ? "Collection" + nameText (row) : juce::String();
}

// Linear search by exact display name, spaces and case included, so "SaffelClean" finds nothing.
const ModelRow* findModel (const juce::String& displayName)
{
    // With equal names the first row would win; every name in the table is distinct.
    for (int i = 0; i < modelCount; ++i)
        if (displayName == models[i].displayName)
            return &models[i];
    // Returned when no row matches; a match is a pointer into models.
    return nullptr;
}

// Names of the amps (false) or the pedals (true), in table order: 51 amps or 10 pedals.
juce::StringArray displayNames (bool pedals)
{
    juce::StringArray names;
    // A single pass keeps table order, so the pedals come out starting with Fentrim.
    for (int i = 0; i < modelCount; ++i)
        if (models[i].pedal == pedals)
            names.add (models[i].displayName);
    return names;
}
} // namespace Collection
