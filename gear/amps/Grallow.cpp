/*
 * Holds voicing data for six channels of three amps (Grallow, Thrennic and Seltharn) and the one
 * channel class that plays any of them. GrallowChannel builds its base from the voicing's table
 * with a fixed 1024-tap first response and the voicing's stage count. It then sends the shared
 * input-cap settings and hands the voicing to applyVoicing, which writes the rest and sets the
 * starting knobs. Each named subclass only picks its voicing constant.
 */
#include "gear/amps/Grallow.h"
#include "resources/tables/CharacterTables.h"

using ChannelEngine::RangeData;
using ModellingDSP::KorvaneDSP::BlockSetting;
using ModellingDSP::KorvaneDSP::InputCap;

namespace
{
using ChannelEngine::Voicing;

// Input coupling of all six channels: the filter is off, leaving the gain knob's ramped gain.
const BlockSetting<InputCap> inputCapSettings[] = {
    { InputCap::Setting::enabled, 0.0f },    { InputCap::Setting::lowerBound, 35.0f },
    { InputCap::Setting::upperBound, 6.0f }, { InputCap::Setting::capQ, 0.6f },
    { InputCap::Setting::mode, 3.0f },       { InputCap::Setting::capFrequency, 100.04f },
    { InputCap::Setting::amount, 1.0f }
};

// The master range shared by all six voicings.
constexpr RangeData grallowMasterRange { 0.0f, 0.07f, 0.2724906f };
// A linear 0..1 range: treble for Grallow and Seltharn, and Seltharn lead's mid as well.
constexpr RangeData grallowUnitRange { 0.0f, 1.0f, 1.0f };

// Grallow: the two channels differ in their tables, input and output gains.
const Voicing grallowRythm { "GrallowRythm",
                             "GrallowRythmTable",
                             8,
                             0.02448f,
                             0.009408f,
                             6.0f,
                             { 0.0f, 8198.44f, 0.26495722f },
                             grallowMasterRange,
                             { -8.0f, 15.0f, 0.65635663f },
                             { -14.0f, 11.0f, 1.1954554f },
                             { 0.19f, 1.0f, 0.72168106f },
                             grallowUnitRange,
                             { 1.5f, 1.1f, 0.148f, 0.148145f, 250.0f, 16407.1f, 0.0f, 3.5f, 5.0f, 4.0f },
                             { 0.41f, 0.58f, 0.41f, 1527.58f, 8.0f, 300.556f, 153.432f, 0.5f, 0.5f },
                             { 2.0f, 0.0f, 9750.0f, 0.25f, 184.0f, 0.5f },
                             5.0f };

// Same as the rhythm voicing except the table, input gain 0.018 and output gain 0.01008.
const Voicing grallowLead { "GrallowLead",
                            "GrallowLeadTable",
                            8,
                            0.018f,
                            0.01008f,
                            6.0f,
                            { 0.0f, 8198.44f, 0.26495722f },
                            grallowMasterRange,
                            { -8.0f, 15.0f, 0.65635663f },
                            { -14.0f, 11.0f, 1.1954554f },
                            { 0.19f, 1.0f, 0.72168106f },
                            grallowUnitRange,
                            { 1.5f, 1.1f, 0.148f, 0.148145f, 250.0f, 16407.1f, 0.0f, 3.5f, 5.0f, 4.0f },
                            { 0.41f, 0.58f, 0.41f, 1527.58f, 8.0f, 300.556f, 153.432f, 0.5f, 0.5f },
                            { 2.0f, 0.0f, 9750.0f, 0.25f, 184.0f, 0.5f },
                            5.0f };

// Thrennic: tables, input and output gains and the gain range.
const Voicing thrennicRythm { "ThrennicRythm",
                              "ThrennicRythmTable",
                              7,
                              0.05f,
                              0.0078f,
                              6.0f,
                              { 0.0f, 8427.34f, 0.32075655f },
                              grallowMasterRange,
                              { -8.0f, 9.225f, 0.90380603f },
                              { -11.0f, 7.0f, 1.4074726f },
                              { 0.28f, 0.7f, 1.0719426f },
                              { 0.1f, 1.0f, 0.85475576f },
                              { 1.5f, 1.12898f, 2.12451f, 1.03f, 80.0f, 18000.0f, 2.0f, 3.5f, 5.0f, 4.0f },
                              { 0.46f, 0.78f, 0.41f, 2344.79f, 8.0f, 289.373f, 215.038f, 0.5f, 0.5f },
                              { 2.0f, 0.0f, 9250.0f, 0.25f, 134.0f, 0.65f },
                              5.0f };

// Keeps seven stages like its rhythm partner. Its gain range tops out at 5427.34 rather than
// 8427.34.
const Voicing thrennicLead { "ThrennicLead",
                             "ThrennicLeadTable",
                             7,
                             0.038f,
                             0.00806f,
                             6.0f,
                             { 0.0f, 5427.34f, 0.46277678f },
                             grallowMasterRange,
                             { -8.0f, 9.225f, 0.90380603f },
                             { -11.0f, 7.0f, 1.4074726f },
                             { 0.28f, 0.7f, 1.0719426f },
                             { 0.1f, 1.0f, 0.85475576f },
                             { 1.5f, 1.12898f, 2.12451f, 1.03f, 80.0f, 18000.0f, 2.0f, 3.5f, 5.0f, 4.0f },
                             { 0.46f, 0.78f, 0.41f, 2344.79f, 8.0f, 289.373f, 215.038f, 0.5f, 0.5f },
                             { 2.0f, 0.0f, 9250.0f, 0.25f, 134.0f, 0.65f },
                             5.0f };

// Seltharn: tables, input gain, gain range, stage count, boost, presence and mid ranges and
// tube settings 0, 1 and 9.
const Voicing seltharnRythm { "SeltharnRythm",
                              "SeltharnRythmTable",
                              5,
                              0.2f,
                              0.014f,
                              2.0f,
                              { 0.0f, 10800.0f, 0.21030991f },
                              grallowMasterRange,
                              { -8.0f, 10.0f, 0.8547557f },
                              { -11.0f, 8.0f, 1.2682374f },
                              { 0.25f, 1.0f, 0.63092977f },
                              grallowUnitRange,
                              { 1.5f, 0.9f, 1.13262f, 0.73291f, 100.0f, 18000.0f, 0.0f, 3.5f, 5.0f, 4.0f },
                              { 0.39f, 0.3f, 0.4f, 1247.12f, 13.575f, 213.651f, 219.222f, 0.5f, 0.5f },
                              { 2.0f, 0.0f, 8750.0f, 0.35f, 204.0f, 0.35f },
                              5.0f };

// Unlike its rhythm partner it builds 8 stages instead of 5, and its boost is 4 instead of 2. Its
// mid range is the unit range.
const Voicing seltharnLead { "SeltharnLead",
                             "SeltharnLeadTable",
                             8,
                             0.18f,
                             0.014f,
                             4.0f,
                             { 0.0f, 4200.0f, 0.3562072f },
                             grallowMasterRange,
                             { -8.0f, 11.0f, 0.8013286f },
                             { -11.0f, 8.0f, 1.2682374f },
                             grallowUnitRange,
                             grallowUnitRange,
                             { 1.5f, 0.9f, 1.0f, 0.802148f, 100.0f, 18000.0f, 0.0f, 4.0f, 5.0f, 4.0f },
                             { 0.39f, 0.3f, 0.4f, 1247.12f, 13.575f, 213.651f, 219.222f, 0.5f, 0.5f },
                             { 2.0f, 0.0f, 8750.0f, 0.35f, 204.0f, 0.35f },
                             5.0f };
} // namespace

// Every channel here starts from the first 1024 taps of its table, whatever the voicing.
GrallowChannel::GrallowChannel (const ChannelEngine::Voicing& v)
    : GenericAmpChannel (CharacterTables::get (v.table), 1024, v.stages),
      name (v.name)
{
    // applyVoicing writes no input-cap setting, so these values stay as sent.
    ChannelEngine::send (inputCaps, inputCapSettings);
    // Runs last, so its closing parameterChanged calls see the finished ranges and blocks.
    ChannelEngine::applyVoicing (*this, v);
}

// Each subclass passes one voicing constant defined at namespace scope.
GrallowRythm::GrallowRythm() : GrallowChannel (grallowRythm)
{
}
GrallowLead::GrallowLead() : GrallowChannel (grallowLead)
{
}
ThrennicRythm::ThrennicRythm() : GrallowChannel (thrennicRythm)
{
}
ThrennicLead::ThrennicLead() : GrallowChannel (thrennicLead)
{
}
SeltharnRythm::SeltharnRythm() : GrallowChannel (seltharnRythm)
{
}
SeltharnLead::SeltharnLead() : GrallowChannel (seltharnLead)
{
}
