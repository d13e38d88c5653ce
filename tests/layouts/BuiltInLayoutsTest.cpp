// The built-in layout documents and name lists: every document against the table of panels,
// images, widget kinds, ids and special attributes it must carry, plus the placement rules.
#include "base/BuiltInLayouts.h"
#include "tests/testkit/ModelDocuments.h"
#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace
{
// One row of the expected table: a key that layoutOfModel resolves, the panel kind that fixes the
// background's id and size, the background image compared in full, and the widget groups read by
// parseGroups.
struct ExpectedDocument
{
    const char* key;
    // Any value other than "pedal" or "amp" is treated as the rack panel by frameOf.
    const char* panel;      // "pedal", "amp" or "rack"
    const char* background; // the image of the background that is in effect
    // Each group reads kind "id", "id" ("image"), optionally followed by `name` "value" pairs and
    // a click area x, y, w, h standing for the x2, y2, w2 and h2 attributes; only the file name
    // after the last slash of a widget image is compared.
    const char* widgets;    // groups "kind "id", "id" ("image") attributes", separated by "; "
};

// One row per gear document and per collection model, written as the panel tables list them.
const ExpectedDocument expectedDocuments[] = {
    { "Ossiter", "pedal", "@Graphics/Pedals/Ossiter/OssiterBG.png",
      R"(toggle "power" ("OssiterPower.png") click area 23, 254, 200, 100; knob "tone" ("OssiterKnobSmall.png"); knob "level", "drive" ("KobrinKnob.png"))" },
    { "OssiterX", "pedal", "@Graphics/Pedals/OssiterX/OssiterBGX.png",
      R"(toggle "power" ("OssiterPowerX.png") click area 23, 254, 200, 100; knob "tone" ("OssiterKnobSmall.png"); knob "level", "drive" ("KobrinKnob.png"))" },
    { "Yallower", "pedal", "@Graphics/Pedals/Yallower/YallowerBG.png",
      R"(toggle "power" ("YallowerSwitch.png") click area 6, 253, 90, 60; knob "drive", "tone", "level" ("YallowerKnob.png"))" },
    { "Plevin", "pedal", "@Graphics/Pedals/Plevin/plevinBG.png",
      R"(knob "output", "sensitivity" ("lathomKnob.png"); toggle "power" ("plevinSwitch.png"))" },
    { "TremoloVossel", "pedal", "@Graphics/Pedals/Tremolo/tremolobg.png",
      R"(toggle "power" ("TremoloPower.png") click area 23, 254, 200, 100; knob "wave" ("TremoloKnobSmall.png"); knob "rate", "depth" ("TremoloKnobBig.png"))" },
    { "ChorusMurrin", "pedal", "@Graphics/Pedals/Chorus/ChorusBG.png",
      R"(toggle "power" ("ChorusPower.png") click area 23, 254, 200, 100; knob "level", "eq", "rate", "depth" ("ChorusKnob.png"))" },
    { "Wah", "pedal", "@Graphics/Pedals/Wah/WahBG.png",
      R"(knob "wah" ("WahExpression20.png") `frames` "20"; knob "range", "level" ("WahKnob.png"); toggle "power" ("WahOnOff.png"))" },
    { "Brossel", "pedal", "@Graphics/Pedals/Brossel/EqualizerBG.png",
      R"(toggle "power" ("EqualizerSwitch.png"); knob "31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k" ("EqualizerFader.png") `fat` "true")" },
    { "Dorrit", "pedal", "@Graphics/Pedals/Dorrit/DorritBG.png",
      R"(toggle "hplp" ("DorritSwitchHPLP.png"); toggle "power" ("DorritSwithPower.png"); knob "tone", "level", "drive" ("DorritKnob.png"))" },
    { "Quorrel", "pedal", "@Graphics/Pedals/Quorrel/QuorrelBG.png",
      R"(knob "level", "tone", "attack", "drive" ("QuorrelKnob.png"); toggle "power" ("QuorrelSwitch.png"))" },
    { "Gaddle", "pedal", "@Graphics/Pedals/Gaddle/GaddleBG.png",
      R"(toggle "power" ("GaddlePower.png"); knob "level", "drive", "tone" ("GaddleKnob.png"); toggle "z" ("z.png"))" },
    { "SpindrelTS", "pedal", "@Graphics/Pedals/Spindrel/SpindrelBG.png",
      R"(knob "delay" ("SpindrelKnob.png") `tempo` "true"; toggle "power" ("SpindrelSwitch.png"); knob "feedback", "tone", "mix" ("SpindrelKnob.png"))" },
    { "Spindrel", "pedal", "@Graphics/Pedals/Spindrel/SpindrelBG.png",
      R"(knob "delay", "feedback", "tone", "mix" ("SpindrelKnob.png"); toggle "power" ("SpindrelSwitch.png"))" },
    { "Hoxley", "pedal", "@Graphics/Pedals/PedalPack/HoxleyBG.png",
      R"(knob "level", "ratio", "attack", "release" ("OssiterKnobBigx.png"); toggle "power" ("SpindrelSwitch.png"))" },
    { "Berrimac", "pedal", "@Graphics/Pedals/PedalPack/BerrimacBG.png",
      R"(knob "wah", "range", "attack", "release" ("OssiterKnobBigx.png"); toggle "power" ("SpindrelSwitch.png"))" },
    { "TheGate", "pedal", "@Graphics/Pedals/PedalPack/TheGateBG.png",
      R"(knob "threshold", "hold", "attack", "release" ("OssiterKnobBigx.png"); toggle "power" ("SpindrelSwitch.png"))" },
    { "Dunmarrow", "pedal", "@Graphics/Pedals/PedalPack/DunmarrowBG.png",
      R"(knob "octup", "octdown", "clean", "drive" ("OssiterKnobBigx.png"); toggle "power" ("SpindrelSwitch.png"))" },
    { "Tumbrel", "pedal", "@Graphics/Pedals/PedalPack/TumbrelBG.png",
      R"(knob "level", "range", "attack", "release" ("OssiterKnobBigx.png"); toggle "power" ("SpindrelSwitch.png"))" },
    { "ScorrinDrive", "pedal", "@Graphics/Pedals/DrivePackB/ScorrinBG.png",
      R"(knob "drive", "level", "tone" ("ScorrinKnob.png"); toggle "power" ("ScorrinSwitch.png"))" },
    { "Plaskett", "pedal", "@Graphics/Pedals/DrivePackB/PlaskettBG.png",
      R"(knob "level" ("PlaskettKnob.png"); toggle "power" ("PlaskettSwitch.png"))" },
    { "Gimbral1", "pedal", "@Graphics/Pedals/DrivePackB/Gimbral1BG.png",
      R"(toggle "power" ("Gimbral1Switch.png"); knob "drive", "tone", "level" ("Gimbral1Knob.png"))" },
    { "TollickDistortion", "pedal", "TollickBG.png",
      R"(toggle "power" ("TollickSwitch.png"); knob "treble", "mid", "bass", "level", "drive" ("TollickKnob.png"))" },
    { "Z-IV", "rack", "@Graphics/FX/GEQ/GeqBG.png",
      R"(knob "16k", "8k", "4k", "2k", "500", "250", "125", "63", "31" ("GeqKnob.png") `orientation` "horizontal"; knob "1k" ("GeqKnobRed.png") `orientation` "horizontal"; toggle "q" ("GeqQ.png"))" },
    { "Chorus", "rack", "@Graphics/FX/Chorus/ChorusBGRack.png",
      R"(knob "rate", "depth", "width", "eq", "shape", "level" ("CompressorKnob.png"))" },
    { "Compressor", "rack", "@Graphics/FX/Compressor/CompressorBG.png",
      R"(knob "threshold", "ratio", "attack", "release", "hold", "knee", "level" ("CompressorKnob.png"))" },
    { "CompressorRed", "rack", "@Graphics/FX/CompressorRed/CompressorRedBG.png",
      R"(knob "threshold", "ratio", "attack", "release", "hold", "knee", "level" ("CompressorKnob.png"))" },
    { "KVVerb", "rack", "@Graphics/FX/KVVerb/reverbg.png",
      R"(knob "predelay", "decay", "tone", "size", "hp", "lp", "width", "blend" ("DelayKnob.png"); xknob "pol3", "pol1", "df", "bf", "dn", "pol2" ("DelayKnob.png"))" },
    { "Evrand", "rack", "@Graphics/FX/Evrand/eqBG.png",
      R"(knob "hsfreq", "hsq", "hsgain" ("KnobBlack.png"); knob "b1freq", "b1q", "b1gain" ("KnobRed.png"); knob "b2freq", "b2q", "b2gain" ("KnobPurple.png"); knob "b3freq", "b3q", "b3gain" ("KnobPink.png"); knob "lsfreq", "lsq", "lsgain" ("KnobGrey.png"))" },
    { "Delay", "rack", "@Graphics/FX/Delay/DelayBG.png",
      R"(knob "delay", "feedback", "width", "tone", "delay2", "level2", "delay3", "level3", "mix" ("DelayKnob.png"))" },
    { "DelayTS", "rack", "@Graphics/FX/Delay/DelayBG.png",
      R"(knob "delay", "delay2", "delay3" ("DelayKnob.png") `tempo` "true"; knob "feedback", "width", "tone", "level2", "level3", "mix" ("DelayKnob.png"))" },
    { "_Torbek", "amp", "@Graphics/Amps/Torbek/TorbekBG.png",
      R"(toggle "ch", "bright", "crunch" ("TorbekCh.png"); toggle "preGreenPower" ("TorbekLedGreen.png") `ignore` "1"; toggle "preRedPower" ("TorbekLedRed.png") `ignore` "1"; toggle "power" ("TorbekPower.png"); knob "preGreen", "lowGreen", "midGreen", "highGreen", "postGreen", "preRed", "lowRed", "midRed", "highRed", "postRed", "resonanceGreen", "presenceGreen", "resonanceRed", "presenceRed" ("TorbekKnob.png"))" },
    { "Rudoda", "amp", "@Graphics/Amps/Rudoda/RudodaBG.png",
      R"(knob "orangePresence", "orangeMaster", "redMaster", "redPresence", "redBass", "orangeBass", "redMid", "orangeMid", "redTreble", "orangeTreble", "redGain", "orangeGain" ("RudodaKnobSilver.png"); toggle "power" ("RudodaPower.png"); toggle "greenChannel" ("RudodaClean.png"); toggle "orangeRedChannel" ("RudodaChannel.png"); knob "orangeLevel", "redLevel" ("RudodaKnobBlack.png"))" },
    { "Grallow", "amp", "@Graphics/Amps/Classics/Grallow/GrallowBG.png",
      R"(toggle "power" ("GrallowPower.png"); toggle "channel" ("GrallowChannel.png"); knob "gain", "bass", "mid", "treble", "depth", "presence", "master" ("GrallowKnob.png"))" },
    { "Thrennic", "amp", "@Graphics/Amps/Classics/Thrennic/ThrennicBG.png",
      R"(knob "gain", "bass", "mid", "treble", "depth", "presence", "master" ("ThrennicKnob.png"); toggle "power" ("ThrennicPower.png"); toggle "channel" ("ThrennicChannel.png"))" },
    { "Seltharn", "amp", "@Graphics/Amps/Classics/Seltharn/SeltharnBG.png",
      R"(knob "gain", "bass", "mid", "treble", "depth", "presence", "master" ("SeltharnKnob.png"); toggle "channel" ("SeltharnChannel.png"); toggle "power" ("SeltharnPower.png"))" },
    { "Ammerlin", "amp", "@Graphics/Amps/Ammerlin/AmmerlinBG.png",
      R"(knob "gain", "bass", "mid", "treble", "presence", "depth", "focus", "master" ("AmmerlinKnob.png"); switch3 "channel" ("AmmerlinChannel.png") `frames` "3"; toggle "power" ("AmmerlinPower.png"); toggle "tight" ("AmmerlinTight.png"); toggle "prepost" ("AmmerlinPrePostSwitch.png"))" },
    { "Oskerin", "amp", "@Graphics/Amps/Oskerin/Oskerin3.png",
      R"(knob "attack", "clarity", "shape", "ride", "highs", "bias", "gain", "bass", "mid", "treble", "depth", "presence", "master", "mids" ("ThoranbyKnob.png"); toggle "power" ("OskerinPower.png"); toggle "lead" ("OskerinMadMode.png"); toggle "_boost", "shift", "bright" ("OskerinBright.png"))" },
    { "Kettrix", "amp", "@Graphics/Amps/Kettrix/KettrixBG.png",
      R"(toggle "power" ("KettrixPower.png"); toggle "ld" ("KettrixLD.png") `radio` "122"; toggle "cr" ("KettrixCR.png") `radio` "122"; toggle "cl" ("KettrixCL.png") `radio` "122"; knob "balance", "gain", "bass", "middle", "treble", "presence", "resonance", "master" ("KettrixKnob.png"))" },
    { "QuenlowHaldrun", "amp", "@Graphics/Amps/Quenlow/QuenlowBG.png",
      R"(toggle "power" ("QuenlowPower.png"); knob "gain", "bass", "mid", "treble", "presence", "master" ("QuenlowKnob.png"))" },
    { "Dravok", "amp", "@Graphics/Amps/Dravok/DravokBG.png",
      R"(knob "bass", "low", "high", "gain", "mid", "treble", "depth", "presence", "master" ("DravokKnob.png"); toggle "power", "kill" ("DravokPower.png"); toggle "RD" ("chRED.png") `radio` "123"; toggle "FT" ("chOR.png") `radio` "123"; toggle "CL" ("chYELLOW.png") `radio` "123")" },
    { "Tarquess", "amp", "@Graphics/Amps/Tarquess/TarquessBG.png",
      R"(knob "master", "gain", "bass", "mid", "treble", "depth", "presence" ("TarquessKnob.png"); toggle "power" ("TarquessPower.png"); toggle "channel" ("TarquessChannel.png"); toggle "bright", "shift", "boost" ("TarquessSwitch.png"))" },
    { "Pindlewick", "amp", "@Graphics/Amps/Pindlewick/PindlewickBG.png",
      R"(knob "treble", "mid", "bass", "master", "gain", "masterClean", "gainClean" ("PindlewickKnob.png"); toggle "power" ("PindlewickPower.png"); toggle "chan" ("PindlewickChannel.png") click area 112, 5, 33, 33; toggle "boost" ("PindlewickBoost.png"))" },
    { "Sybrand", "amp", "@Graphics/Amps/Sybrand/SybrandBG.png",
      R"(knob "low", "high", "gain", "bass", "mid", "treble", "presence", "resonance", "master", "focus" ("SybrandKnob.png"); toggle "power" ("SybrandPower.png"); switch3 "channel" ("SybrandChannel.png") `frames` "3")" },
    { "Yolvek", "amp", "@Graphics/Amps/Yolvek/YolvekBG.png",
      R"(toggle "power" ("YolvekPower.png"); toggle "a" ("YolvekA.png") `radio` "1322"; toggle "b" ("YolvekB.png") `radio` "1322"; toggle "wide" ("YolvekWide.png"); switch3 "agrr" ("YolvekAggr.png"); knob "gain", "bass", "mid", "treble", "presence", "depth", "master" ("YolvekKnob.png"))" },
    { "Brindor", "amp", "@Graphics/Amps/Brindor/BrindorBG.png",
      R"(knob "attack", "clarity", "shape", "ride", "mids", "highs", "bias", "gain", "bass", "mid", "treble", "depth", "presence", "master", "greengain", "greenbass", "greenmid", "greentreble" ("BrindorKnob.png"); toggle "power" ("BrindorPower.png"); toggle "shift", "bright", "_boost" ("BrindorBright.png"); toggle "lead" ("BrindorLead.png"); toggle "crunch" ("BrindorCrunch.png") `radio` "1222"; toggle "clean" ("BrindorClean.png") `radio` "1222")" },
    { "Vaylith", "amp", "VaylithBG.png",
      R"(toggle "power" ("VaylithPower.png"); toggle "channel" ("VaylithChannel.png"); knob "_CR_gain", "_CR_bass", "_CR_mid", "_CR_treble", "_CR_presence", "_CR_resonance", "_CR_master", "_LD_gain", "_LD_bass", "_LD_mid", "_LD_treble", "_LD_master" ("VaylithKnob.png"); toggle "aggr", "react", "cap" ("VaylithSwitch.png"))" },
    { "Zentor", "amp", "ZentorBG.png",
      R"(knob "lowband", "lowmidband", "midband", "himidband", "hiband" ("FaderbZentor.png") `fat` "true"; knob "gain1lead", "gain2lead", "gain1rhythm", "gain2rhythm", "basslead", "bassrhythm", "midlead", "midrhythm", "treblelead", "treblerhythm", "presence", "master", "depth" ("KnobZentor.png"); toggle "channel" ("SwitchChannelZentor.png"); toggle "shiftbasslead", "shifttreblelead", "shifttreblerhythm", "eq", "shiftbassrhythm", "britelead", "eq2" ("SwitchShiftZentor.png"); toggle "power" ("SwitchPowerZentor.png"))" },
    { "Marrowby", "amp", "@Graphics/Amps/Doravo2/MarrowbyBG.png",
      R"(knob "master", "bass", "mid", "treble" ("Knob400.png"); toggle "power" ("OstrandPower.png"))" },
    { "Pellsworth", "amp", "@Graphics/Amps/Doravo2/PellsworthBG.png",
      R"(toggle "power" ("OskerinPower.png"); knob "presence", "bass", "mid", "treble", "gain", "master" ("ThoranbyKnob.png"))" },
    { "Thoranby", "amp", "@Graphics/Amps/Doravo2/ThoranbyBG.png",
      R"(knob "presence", "bass", "mid", "treble", "master", "gain" ("ThoranbyKnob.png"); toggle "power" ("OskerinPower.png"))" },
    { "Sannick", "amp", "@Graphics/Amps/Doravo2/SannickBG.png",
      R"(toggle "power" ("SannickPower.png"); knob "master", "presence", "bass", "mid", "treble", "gain" ("BrosmereKnob.png"))" },
    { "Coskin", "amp", "@Graphics/Amps/Doravo2/CoskinBG.png",
      R"(knob "gain", "master", "treble", "mid", "bass", "presence", "depth" ("CoskinKnob.png"); toggle "power" ("CoskinPower.png"))" },
    { "Harrowmel", "amp", "@Graphics/Amps/Doravo2/HarrowmelBG.png",
      R"(knob "gain", "treble", "mid", "bass", "master", "presence" ("SelvorKnob.png"); toggle "power" ("HarrowmelPower.png"))" },
    { "Baskerel", "amp", "@Graphics/Amps/Doravo2/BaskerelBG.png",
      R"(knob "gain", "bass", "mid", "treble", "depth", "presence", "master" ("BaskerelKnob.png"); toggle "power" ("WrenfoldPower.png"))" },
    { "Wrenfold", "amp", "@Graphics/Amps/Doravo2/WrenfoldBG.png",
      R"(knob "gain", "bass", "mid", "treble", "depth", "presence", "master" ("BaskerelKnob.png"); toggle "power" ("WrenfoldPower.png"))" },
    { "Irrimoth", "amp", "@Graphics/Amps/Doravo2/IrrimothBG.png",
      R"(toggle "power" ("IrrimothPower.png"); knob "gain", "bass", "mid", "treble", "master", "presence", "depth" ("IrrimothKnob.png"))" },
    { "Mantovel", "amp", "@Graphics/Amps/Doravo2/MantovelBG.png",
      R"(knob "bass", "mid", "treble", "depth", "presence", "master" ("GudrimKnob.png"); toggle "power" ("OskerinPower.png"))" },
    { "Ostrand", "amp", "@Graphics/Amps/Doravo2/Batch1/OstrandBG.png",
      R"(toggle "power" ("OstrandPower.png"); knob "gain", "treble", "bass", "mid", "master", "presence" ("OstrandKnob.png"))" },
    { "Lusarn", "amp", "@Graphics/Amps/Doravo2/Batch1/LusarnBG.png",
      R"(toggle "power" ("PradisPower.png"); knob "gain", "presence", "bass", "mid", "treble", "master" ("LusarnKnob.png"))" },
    { "Jostrel", "amp", "@Graphics/Amps/Doravo2/Batch1/JostrelBG.png",
      R"(toggle "power" ("JostrelPower.png"); knob "master", "presence", "treble", "mid", "bass", "gain" ("JostrelKnob.png"))" },
    { "Olvester", "amp", "@Graphics/Amps/Doravo2/Batch1/OlvesterBG.png",
      R"(toggle "power" ("PradisPower.png"); knob "presence", "bass", "mid", "treble", "master", "gain" ("OlvesterKnob.png"))" },
    { "Selvor", "amp", "@Graphics/Amps/Doravo2/Batch1/SelvorBG.png",
      R"(knob "master", "gain", "bass", "mid", "treble", "presence" ("SelvorKnob.png"); toggle "power" ("PradisPower.png"))" },
    { "Mellorin", "amp", "@Graphics/Amps/Doravo2/Batch1/MellorinBG.png",
      R"(toggle "power" ("MellorinPower.png"); knob "gain", "treble", "mid", "bass" ("MellorinKnob.png"))" },
    { "Strevin", "amp", "@Graphics/Amps/Doravo2/Batch2/StrevinBG.png",
      R"(knob "gain", "treble", "bass" ("Knob400.png"); toggle "power" ("OstrandPower.png"))" },
    { "Cavering", "amp", "@Graphics/Amps/Doravo2/Batch2/CaveringBG.png",
      R"(toggle "power" ("OskerinPower.png"); knob "presence", "bass", "mid", "treble", "gain", "master" ("CaveringKnob.png"))" },
    { "Rundell", "amp", "@Graphics/Amps/Doravo2/Batch2/RundellBG.png",
      R"(toggle "power" ("WistralPower.png"); knob "gain", "treble", "master" ("RundellKnob.png"))" },
    { "Ambrith", "amp", "@Graphics/Amps/Doravo2/Batch2/AmbrithBG.png",
      R"(knob "master", "bass", "treble" ("Knob400.png"); toggle "power" ("OstrandPower.png"))" },
    { "Saffel Clean", "amp", "@Graphics/Amps/Doravo2/Batch2/SaffelCleanBG.png",
      R"(toggle "power" ("SaffelCleanPower.png"); knob "master", "treble", "mid", "bass", "gain" ("SaffelCleanKnob.png"))" },
    { "Wistral", "amp", "@Graphics/Amps/Doravo2/Batch2/WistralBG.png",
      R"(knob "gain", "bass", "treble", "presence", "master" ("RundellKnob.png"); toggle "power" ("WistralPower.png"))" },
    { "Blenvor", "amp", "@Graphics/Amps/Doravo2/Batch3/BlenvorBG.png",
      R"(knob "gain", "treble" ("BlenvorKnob.png"); toggle "power" ("BlenvorPower.png"); knob "master" ("JostrelKnob.png"))" },
    { "Tembric", "amp", "@Graphics/Amps/Doravo2/Batch3/TembricBG.png",
      R"(knob "master", "treble", "bass" ("Knob400.png"); toggle "power" ("OstrandPower.png"))" },
    { "Pellrow", "amp", "@Graphics/Amps/Doravo2/Batch3/PellrowBG.png",
      R"(knob "master", "treble", "bass", "mid" ("Knob400.png"); toggle "power" ("OstrandPower.png"))" },
    { "Brosmere", "amp", "@Graphics/Amps/Doravo2/Batch3/BrosmereBG.png",
      R"(toggle "power" ("MellorinPower.png"); knob "gain", "bass", "mid", "treble", "master" ("BrosmereKnob.png"))" },
    { "Brevvan", "amp", "@Graphics/Amps/Doravo2/Batch4/BrevvanBG.png",
      R"(knob "gain", "bass", "mid", "treble", "master", "presence" ("LusarnKnob.png"); toggle "power" ("HarrowmelPower.png"))" },
    { "Kittamar", "amp", "@Graphics/Amps/Doravo2/Batch4/KittamarBG.png",
      R"(toggle "power" ("HarrowmelPower.png"); knob "gain", "treble", "master" ("SelvorKnob.png"))" },
    { "Wilbrack", "amp", "@Graphics/Amps/Doravo2/Batch4/WilbrackBG.png",
      R"(toggle "power" ("WilbrackPower.png"); knob "gain", "treble", "mid", "bass", "master", "presence" ("WilbrackKnob.png"))" },
    { "Drummock", "amp", "@Graphics/Amps/Doravo2/Batch4/DrummockBG.png",
      R"(knob "master", "gain", "bass", "mid", "treble", "presence" ("SelvorKnob.png"); toggle "power" ("PradisPower.png"))" },
    { "Corvallen", "amp", "@Graphics/Amps/Doravo2/Batch4/CorvallenBG.png",
      R"(knob "master", "presence", "depth", "bass", "mid", "treble", "gain" ("FostrumKnob.png"); toggle "power" ("JostrelPower.png"))" },
    { "Mellorin Drive", "amp", "@Graphics/Amps/Doravo2/Batch1/MellorinBGDrive.png",
      R"(toggle "power" ("MellorinPower.png"); knob "gain", "treble", "mid", "bass" ("MellorinKnob.png"))" },
    { "Quembly", "amp", "@Graphics/Amps/Doravo2/Batch4/QuemblyBG.png",
      R"(knob "presence", "bass", "mid", "treble", "gain", "master" ("QuemblyKnob.png"); toggle "power" ("OskerinPower.png"))" },
    { "Vondral", "amp", "@Graphics/Amps/Doravo2/Batch4/VondralBG.png",
      R"(knob "gain", "bass", "mid", "treble", "presence", "depth", "master" ("BaskerelKnob.png"); toggle "power" ("HarrowmelPower.png"))" },
    { "Saffel Drive", "amp", "@Graphics/Amps/Doravo2/Batch4/SaffelDriveBG.png",
      R"(toggle "power" ("SaffelCleanPower.png"); knob "master", "treble", "mid", "bass", "gain" ("SaffelCleanKnob.png"))" },
    { "Trasker", "amp", "@Graphics/Amps/Doravo2/Batch5/TraskerBG.png",
      R"(knob "gain", "bass", "mid", "treble", "master", "depth", "presence" ("traskerKnob.png"); toggle "power" ("TraskerPower.png"))" },
    { "Sturrow", "amp", "@Graphics/Amps/Doravo2/Batch5/SturrowBG.png",
      R"(toggle "power" ("SturrowPower.png"); knob "master", "gain", "depth", "presence", "bass", "mid", "treble" ("SturrowKnob.png"))" },
    { "Alvastin", "amp", "@Graphics/Amps/Doravo2/Batch5/AlvastinBG.png",
      R"(knob "presence", "bass", "mid", "treble", "master", "gain" ("FostrumKnob.png"); toggle "power" ("JostrelPower.png"))" },
    { "Kalbrun", "amp", "@Graphics/Amps/Doravo2/Batch5/KalbrunBG.png",
      R"(toggle "power" ("KalbrunPower.png"); knob "presence", "depth", "bass", "mid", "treble", "master", "gain" ("HaskithKnob.png"))" },
    { "Yornwell", "amp", "@Graphics/Amps/Doravo2/Batch5/YornwellBG.png",
      R"(knob "depth", "presence", "bass", "mid", "treble", "gain", "master" ("YornwellKnob.png"); toggle "power" ("PradisPower.png"))" },
    { "Quillet", "amp", "@Graphics/Amps/Doravo2/Batch6/QuilletBG.png",
      R"(toggle "power" ("QuilletPower.png"); knob "gain", "depth", "presence", "bass", "mid", "treble", "master" ("QuilletKnob.png"))" },
    { "Gudrim", "amp", "@Graphics/Amps/Doravo2/Batch6/GudrimBG.png",
      R"(toggle "power" ("OskerinPower.png"); knob "gain", "bass", "mid", "treble", "presence", "depth", "master" ("GudrimKnob.png"))" },
    { "Pradis", "amp", "@Graphics/Amps/Doravo2/Batch6/PradisBG.png",
      R"(knob "gain", "presence", "depth", "bass", "mid", "treble", "master" ("PradisKnob.png"); toggle "power" ("PradisPower.png"))" },
    { "Fostrum", "amp", "@Graphics/Amps/Doravo2/Batch6/FostrumBG.png",
      R"(toggle "power" ("FostrumPower.png"); knob "presence", "treble", "mid", "bass", "gain", "master" ("FostrumKnob.png"))" },
    { "Ondrick", "amp", "@Graphics/Amps/Doravo2/Batch6/OndrickBG.png",
      R"(knob "gain", "bass", "mid", "treble", "master" ("YornwellKnob.png"); toggle "power" ("PradisPower.png"))" },
    { "Cradwick", "amp", "@Graphics/Amps/Doravo2/Batch6/CradwickBG.png",
      R"(toggle "power" ("PradisPower.png"); knob "gain", "bass", "mid", "treble", "presence", "depth", "master" ("YornwellKnob.png"))" },
    { "Norvast", "amp", "@Graphics/Amps/Doravo2/Bass/Norvast.png",
      R"(knob "master", "bass", "mid", "treble", "gain" ("kb400.png") `fat` "true"; toggle "power" ("NorvastPower.png"))" },
    { "Ilvernis", "amp", "@Graphics/Amps/Doravo2/Bass/Ilvernis.png",
      R"(knob "master", "bass", "mid", "treble", "gain" ("WilbrackKnob.png"); toggle "power" ("OstrandPower.png"))" },
    { "Kelvast", "amp", "@Graphics/Amps/Doravo2/Bass/Kelvast.png",
      R"(knob "master", "bass", "mid", "treble", "gain" ("HaskithKnob.png"); toggle "power" ("NorvastPower.png"))" },
    { "Gorrabel", "amp", "@Graphics/Amps/Doravo2/Bass/Gorrabel.png",
      R"(knob "master", "bass", "mid", "treble", "gain" ("WilbrackKnob.png"); toggle "power" ("NorvastPower.png"))" },
    { "Haskith", "amp", "@Graphics/Amps/Doravo2/Bass/Haskith.png",
      R"(knob "master", "bass", "mid", "treble", "gain" ("HaskithKnob.png"); toggle "power" ("NorvastPower.png"))" },
    { "Fentrim", "pedal", "@Graphics/Pedals/Doravo2/Fentrim.png",
      R"(toggle "power" ("plevinSwitch.png"); knob "gain", "master" ("KobrinKnob.png"))" },
    { "Kobrin", "pedal", "@Graphics/Pedals/Doravo2/Kobrin.png",
      R"(toggle "power" ("plevinSwitch.png"); knob "master", "treble", "gain" ("KobrinKnob.png"))" },
    { "Ratchel", "pedal", "@Graphics/Pedals/Doravo2/Ratchel.png",
      R"(toggle "power" ("plevinSwitch.png"); knob "master", "gain", "treble" ("RatchelKnob.png"))" },
    { "Mirvis", "pedal", "@Graphics/Pedals/Doravo2/Mirvis.png",
      R"(toggle "power" ("plevinSwitch.png"); knob "treble", "gain", "master" ("SpurnelKnob.png"))" },
    { "Quasset", "pedal", "@Graphics/Pedals/Doravo2/Quasset.png",
      R"(toggle "power" ("plevinSwitch.png"); knob "master", "gain", "treble" ("QuassetKnob.png"))" },
    { "Volpin", "pedal", "@Graphics/Pedals/Doravo2/Volpin.png",
      R"(toggle "power" ("plevinSwitch.png"); knob "master", "gain", "treble" ("SpurnelKnob.png"))" },
    { "Orrant", "pedal", "@Graphics/Pedals/Doravo2/Orrant.png",
      R"(toggle "power" ("plevinSwitch.png"); knob "master", "treble", "gain" ("KobrinKnob.png"))" },
    { "Lathom", "pedal", "@Graphics/Pedals/Doravo2/Lathom.png",
      R"(toggle "power" ("plevinSwitch.png"); knob "treble", "master", "gain" ("lathomKnob.png"))" },
    { "Spurnel", "pedal", "@Graphics/Pedals/Doravo2/Spurnel.png",
      R"(toggle "power" ("plevinSwitch.png"); knob "treble", "gain", "master" ("SpurnelKnob.png"))" },
    { "Hobbet", "pedal", "@Graphics/Pedals/Doravo2/Hobbet.png",
      R"(toggle "power" ("plevinSwitch.png"); knob "master", "gain", "treble" ("lathomKnob.png"))" },
};

// One parsed group: every id in it shares the kind, the image file name and the attributes.
struct WidgetGroup
{
    std::string kind;
    std::vector<std::string> ids;
    std::string image;
    // Name and value pairs, both kept as the text written in the table.
    std::vector<std::pair<std::string, std::string>> attributes;
};

// Splits on ";", trims each piece and needs the whole piece to match. E.g. knob "level", "drive"
// ("Knob.png") gives kind knob, ids level and drive and image Knob.png; a trailing `frames` "20"
// adds {frames, 20}, and click area 23, 254, 200, 100 adds x2 23, y2 254, w2 200 and h2 100.
std::vector<WidgetGroup> parseGroups (const std::string& text)
{
    // Static, so each pattern is compiled once for all rows.
    static const std::regex group (R"re(^(\w+) ((?:"[^"]*"(?:, )?)+) \("([^"]+)"\)(.*)$)re");
    static const std::regex quoted (R"re("([^"]*)")re");
    static const std::regex attribute (R"re(`(\w+)` "([^"]*)")re");
    static const std::regex click (R"re(click area (\d+), (\d+), (\d+), (\d+))re");

    std::vector<WidgetGroup> groups;
    for (const auto& piece : juce::StringArray::fromTokens (juce::String (text), ";", ""))
    {
        const auto line = piece.trim().toStdString();
        std::smatch m;
        // A piece that does not match is reported and skipped, so its widgets are missing from the
        // wanted set and the comparison fails too.
        if (! std::regex_match (line, m, group))
        {
            ADD_FAILURE() << "unreadable widget group: " << line;
            continue;
        }
        WidgetGroup g { m[1], {}, m[3], {} };
        const std::string ids = m[2], rest = m[4];
        // Ids are the quoted strings inside the second capture, kept in order.
        for (std::sregex_iterator i (ids.begin(), ids.end(), quoted), end; i != end; ++i)
            g.ids.push_back ((*i)[1]);
        for (std::sregex_iterator i (rest.begin(), rest.end(), attribute), end; i != end; ++i)
            g.attributes.push_back ({ (*i)[1], (*i)[2] });
        std::smatch c;
        // Click area values stay as the digits written, so a document must carry the same text,
        // e.g. "23" and not "23.0".
        if (std::regex_search (rest, c, click))
            g.attributes.insert (g.attributes.end(),
                                 { { "x2", c[1] }, { "y2", c[2] }, { "w2", c[3] }, { "h2", c[4] } });
        groups.push_back (g);
    }
    return groups;
}

// Empty text yields null without calling the parser, so a key with no document shows up as a null
// result.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    return text.isEmpty() ? nullptr : juce::parseXML (text);
}

// The layout that the registry row of a model id or collection display name names.
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& modelId)
{
    return parse (layoutOfModel (modelId));
}

// Tag names match ignoring case; background and container elements are not widgets.
bool isWidget (const juce::XmlElement& e)
{
    for (auto* tag : { "knob", "xknob", "switch3", "toggle", "hotspot", "vu", "combo" })
        if (e.getTagName().equalsIgnoreCase (tag))
            return true;
    return false;
}

// Rectangles as the layout loader reads them: leading number, fraction dropped.
juce::Rectangle<int> boundsOf (const juce::XmlElement& e)
{
    // A missing attribute reads as 10; getFloatValue takes the leading number and the cast drops
    // the fraction toward zero, e.g. "40.9" gives 40 and "-200.5" gives -200.
    auto read = [&e] (const char* name) { return (int) e.getStringAttribute (name, "10").getFloatValue(); };
    return { read ("x"), read ("y"), read ("w"), read ("h") };
}

// The last background child wins, matching a document with two backgrounds where the later one is
// in effect; null when there is none.
const juce::XmlElement* lastBackground (const juce::XmlElement& root)
{
    const juce::XmlElement* found = nullptr;
    for (auto* e : root.getChildIterator())
        if (e->getTagName().equalsIgnoreCase ("background"))
            found = e;
    return found;
}

struct PanelFrame
{
    const char* id;
    int width, height;
};

// Maps a panel kind to the id and size its background must carry; anything but "pedal" or "amp"
// falls through, so "rack" rows get FXPanel at 248 x 649.
PanelFrame frameOf (const std::string& panel)
{
    if (panel == "pedal")
        return { "PedalPanel", 291, 475 };
    if (panel == "amp")
        return { "AmpPanel", 922, 518 };
    return { "FXPanel", 248, 649 };
}
} // namespace

// Each table row must resolve to a document rooted at Components whose last background has its
// panel's id, the row's image and bounds (0, 0, width, height).
TEST (BuiltInLayouts, EveryDocumentCarriesThePanelImagesIdsAndAttributesOfItsTable)
{
    for (const auto& expected : expectedDocuments)
    {
        SCOPED_TRACE (expected.key);
        auto xml = parseDocument (expected.key);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Components");

        const auto* background = lastBackground (*xml);
        ASSERT_NE (background, nullptr);
        const auto frame = frameOf (expected.panel);
        EXPECT_EQ (background->getStringAttribute ("id"), frame.id);
        EXPECT_EQ (background->getStringAttribute ("image"), expected.background);
        EXPECT_EQ (boundsOf (*background), juce::Rectangle<int> (0, 0, frame.width, frame.height));

        // Multisets count duplicates, so a widget id that appears twice in a document must appear
        // twice in the table too.
        std::multiset<std::string> wanted, found;
        for (const auto& group : parseGroups (expected.widgets))
            for (const auto& id : group.ids)
            {
                // Each id adds "kind id image" plus one "kind id name=value" entry per attribute,
                // e.g. "toggle power x2=23".
                wanted.insert (group.kind + " " + id + " " + group.image);
                for (const auto& [name, value] : group.attributes)
                    wanted.insert (group.kind + " " + id + " " + name + "=" + value);
            }

        for (auto* e : xml->getChildIterator())
        {
            // Backgrounds, containers and any other non-widget children are skipped.
            if (! isWidget (*e))
                continue;
            // The tag is taken as written, so although isWidget ignores case, only a lower-case
            // tag matches the table's lower-case kinds.
            const auto prefix = (e->getTagName() + " " + e->getStringAttribute ("id") + " ").toStdString();
            found.insert (prefix
                          + e->getStringAttribute ("image").fromLastOccurrenceOf ("/", false, false).toStdString());
            // Only these attribute names are compared; position, size and any other attributes are
            // left out here.
            for (auto* name : { "frames", "fat", "tempo", "orientation", "radio", "ignore", "x2", "y2", "w2", "h2" })
                if (e->hasAttribute (name))
                    found.insert (prefix + name + "=" + e->getStringAttribute (name).toStdString());
        }
        // Exact equality: a widget or listed attribute the table lacks fails just as a missing one
        // does.
        EXPECT_EQ (found, wanted);
    }
}

TEST (BuiltInLayouts, EveryPathHoldsOneWellFormedDocumentAndNothingElseMatches)
{
    // The key list must hold no duplicates, checked by comparing its size with a set built from
    // it.
    const auto keys = BuiltInLayouts::getKeys();
    std::set<juce::String> unique (keys.begin(), keys.end());
    EXPECT_EQ (unique.size(), (size_t) keys.size());
    for (const auto& key : keys)
    {
        SCOPED_TRACE (key);
        // Every key must resolve to well-formed XML with at least one background.
        auto xml = parse (BuiltInLayouts::find (key));
        ASSERT_NE (xml, nullptr);
        EXPECT_NE (lastBackground (*xml), nullptr);

        int size = 0;
        // findText gives the same document as raw text; its strlen must equal the reported size,
        // so the text holds no zero byte and the size leaves out the terminator.
        const char* text = BuiltInLayouts::findText (key.toRawUTF8(), size);
        ASSERT_NE (text, nullptr);
        EXPECT_EQ ((int) std::strlen (text), size);
    }

    // Model ids resolve through layoutOfModel, separately from path keys; the capture player's
    // model resolves too, and the empty gear's path is one of the keys.
    for (const auto& expected : expectedDocuments)
        EXPECT_TRUE (layoutOfModel (expected.key).isNotEmpty()) << expected.key;
    EXPECT_TRUE (layoutOfModel ("Mirabold").isNotEmpty());
    EXPECT_TRUE (keys.contains (BuiltInLayouts::emptyGearLayout));

    // size starts at -1 so the check proves findText writes 0 for a null key. After it, find must
    // miss for model ids, display names, a missing extension, a leading slash, an extra folder and
    // a different case, since it matches whole paths only as written.
    int size = -1;
    EXPECT_EQ (BuiltInLayouts::findText (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    // Model ids and display names are no paths; a path matches only as written.
    for (auto* missing : { "", "Ossiter", "None", "Saffel Clean", "pedals/ossiter.xml", "pedals/OSSITER",
                           "/pedals/OSSITER.xml", "layouts/pedals/OSSITER.xml", "Unknown" })
        EXPECT_TRUE (BuiltInLayouts::find (missing).isEmpty()) << missing;
}

// Every widget and container in each document but the empty gear's must lie inside its panel.
TEST (BuiltInLayouts, WidgetsLieInsideTheirPanelAndAuthoredOnesDoNotOverlap)
{
    // Panels whose positions are not fixed by their gear's description were laid out here; they
    // keep every widget clear of the others. The given ones keep their positions, overlaps included.
    const std::set<juce::String> authored {
        "Ossiter", "OssiterX",  "Yallower",   "Plevin",        "TremoloVossel", "ChorusMurrin", "Brossel",
        "Dorrit",  "Quorrel",   "Gaddle",     "SpindrelTS",    "Spindrel",      "Hoxley",       "Berrimac",
        "TheGate", "Dunmarrow", "Tumbrel",    "ScorrinDrive",  "Plaskett",      "Gimbral1",     "TollickDistortion",
        "Z-IV",    "Chorus",    "Compressor", "CompressorRed", "KVVerb",        "Evrand",       "Delay",
        "DelayTS", "_Torbek",   "Rudoda"
    };

    for (const auto& key : BuiltInLayouts::getKeys())
    {
        // The empty gear's knob lies outside its panel on purpose and is checked on its own below.
        if (key == BuiltInLayouts::emptyGearLayout)
            continue;
        SCOPED_TRACE (key);
        auto xml = parse (BuiltInLayouts::find (key));
        // The registry row for a path gives its model id; a path without a row counts as not in
        // the set.
        const auto* row = GearRegistry::findByLayout (key);
        const bool isAuthored = row != nullptr && authored.count (row->modelId) > 0;
        ASSERT_NE (xml, nullptr);
        // The panel is the last background's size at the origin, so widget coordinates are read
        // relative to the panel's top-left corner.
        const auto panel = boundsOf (*lastBackground (*xml)).withPosition (0, 0);

        std::vector<std::pair<juce::String, juce::Rectangle<int>>> placed;
        for (auto* e : xml->getChildIterator())
            if (isWidget (*e) || e->getTagName() == "container")
            {
                // Containers are measured like widgets, since they sit on the same panel.
                const auto b = boundsOf (*e);
                EXPECT_TRUE (panel.contains (b)) << e->getStringAttribute ("id") << " " << b.toString();
                // For documents in the set, a click area given by x2, y2, w2 and h2 must lie
                // inside the widget's own rectangle moved to the origin, e.g. a 200 x 100 area at
                // (23, 254) needs a widget at least 223 wide and 354 high.
                if (e->hasAttribute ("w2") && isAuthored)
                    EXPECT_TRUE (b.withZeroOrigin().contains (
                        juce::Rectangle<int> ((int) e->getStringAttribute ("x2").getFloatValue(),
                                              (int) e->getStringAttribute ("y2").getFloatValue(),
                                              (int) e->getStringAttribute ("w2").getFloatValue(),
                                              (int) e->getStringAttribute ("h2").getFloatValue())));
                // Each element is kept with its id so a failure can name both elements of a pair.
                placed.push_back ({ e->getStringAttribute ("id"), b });
            }

        if (! isAuthored)
            continue;
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE (placed[i].second.intersects (placed[j].second))
                    << placed[i].first << " / " << placed[j].first;
    }
}

TEST (BuiltInLayouts, SpecialDocuments)
{
    // The Tollick pedal has two backgrounds; the second is the one in effect.
    {
        // The table row for this pedal names the bare image file, which only the later of its two
        // backgrounds carries.
        auto xml = parseDocument ("TollickDistortion");
        ASSERT_NE (xml, nullptr);
        int backgrounds = 0;
        for (auto* e : xml->getChildIterator())
            backgrounds += e->getTagName() == "background" ? 1 : 0;
        EXPECT_EQ (backgrounds, 2);
        // The first background has id "Panel : 0" and another image, so the row holds only because
        // lastBackground picks the later PedalPanel.
        EXPECT_EQ (xml->getFirstChildElement()->getStringAttribute ("id"), "Panel : 0");
        EXPECT_NE (xml->getFirstChildElement()->getStringAttribute ("image"), "TollickBG.png");
        EXPECT_EQ (lastBackground (*xml)->getStringAttribute ("id"), "PedalPanel");
    }

    // The tempo-synced delays differ from the millisecond ones only by tempo="true".
    for (auto [plain, synced] : { std::pair { "Spindrel", "SpindrelTS" }, std::pair { "Delay", "DelayTS" } })
    {
        // Removing every tempo="true" must change the synced text, proving the attribute is there,
        // and must give the plain document exactly, so nothing else differs.
        const auto withoutTempo = layoutOfModel (synced).replace (" tempo=\"true\"", "");
        EXPECT_NE (withoutTempo, layoutOfModel (synced)) << synced;
        EXPECT_EQ (withoutTempo, layoutOfModel (plain)) << synced;
    }

    // The empty gear: a rack panel without image whose one knob lies outside it.
    {
        auto xml = parse (BuiltInLayouts::find (BuiltInLayouts::emptyGearLayout));
        ASSERT_NE (xml, nullptr);
        const auto* background = lastBackground (*xml);
        // The empty gear uses the rack panel's id but sets no image.
        EXPECT_EQ (background->getStringAttribute ("id"), "FXPanel");
        EXPECT_TRUE (background->getStringAttribute ("image").isEmpty());
        const auto* knob = xml->getChildByName ("knob");
        ASSERT_NE (knob, nullptr);
        EXPECT_EQ (knob->getStringAttribute ("id"), "depth");
        // The offsets are first checked as written, then through boundsOf, which cuts -200.5 and
        // -118.5 toward zero to -200 and -118 and takes w and h from the document.
        EXPECT_EQ (knob->getStringAttribute ("x"), "-200.5");
        EXPECT_EQ (knob->getStringAttribute ("y"), "-118.5");
        EXPECT_EQ (boundsOf (*knob), juce::Rectangle<int> (-200, -118, 55, 58));
        EXPECT_FALSE (knob->hasAttribute ("image"));
    }

    // The capture player's panel is its own view: a container and a background without image.
    {
        // The capture player's document holds a SnapshotContainer and a background without image,
        // and no element that isWidget accepts.
        auto xml = parseDocument ("Mirabold");
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (lastBackground (*xml)->getStringAttribute ("image").isEmpty());
        const auto* container = xml->getChildByName ("container");
        ASSERT_NE (container, nullptr);
        EXPECT_EQ (container->getStringAttribute ("id"), "SnapshotContainer");
        for (auto* e : xml->getChildIterator())
            EXPECT_FALSE (isWidget (*e));
    }

    // A collection bass amp reads its knobs as a grid ("fat"); no other collection amp does.
    for (const auto& name : collectionAmpNames)
    {
        // Every knob of each collection amp must carry fat="true" exactly when the amp is the one
        // bass amp the check names; an amp without knobs passes either way.
        auto xml = parseDocument (name);
        ASSERT_NE (xml, nullptr);
        for (auto* knob : xml->getChildWithTagNameIterator ("knob"))
            EXPECT_EQ (knob->getStringAttribute ("fat") == "true", name == "Norvast") << name;
    }
}

TEST (BuiltInLayouts, CollectionNameLists)
{
    // The lists have fixed sizes and fixed first and last entries.
    EXPECT_EQ (collectionAmpNames.size(), 51);
    EXPECT_EQ (collectionPedalNames.size(), 10);
    EXPECT_EQ (collectionAmpNames[0], "Marrowby");
    EXPECT_EQ (collectionAmpNames[50], "Haskith");
    EXPECT_EQ (collectionPedalNames[0], "Fentrim");
    EXPECT_EQ (collectionPedalNames[9], "Hobbet");

    // The factory writes blanks of a model id as "_" and then looks the name up exactly.
    auto lookup = [] (const juce::String& modelId) { return collectionAmpNames.indexOf (modelId.replace ("_", " ")); };
    // Blanks become "_" in model ids; the lookup turns them back, and indexOf also matches case,
    // so "Saffel_Clean" finds index 20 while "saffel_clean" and a pedal model id give -1.
    EXPECT_EQ (lookup ("Saffel_Clean"), 20);
    EXPECT_EQ (lookup ("Mellorin_Drive"), 31);
    EXPECT_EQ (lookup ("saffel_clean"), -1);
    EXPECT_EQ (lookup ("Ossiter"), -1);

    std::set<juce::String> all;
    for (const auto& n : collectionAmpNames)
        all.insert (n);
    for (const auto& n : collectionPedalNames)
        all.insert (n);
    // 61 equals 51 plus 10, so no name repeats within a list or appears in both.
    EXPECT_EQ (all.size(), 61u);

    // Each model has its document, in the panel format of its list.
    for (const auto* list : { &collectionAmpNames, &collectionPedalNames })
        for (const auto& name : *list)
        {
            // Each collection name resolves to a document whose last background is AmpPanel for
            // the amp list and PedalPanel for the pedal list.
            auto xml = parseDocument (name);
            ASSERT_NE (xml, nullptr) << name;
            EXPECT_EQ (lastBackground (*xml)->getStringAttribute ("id"),
                       list == &collectionAmpNames ? "AmpPanel" : "PedalPanel")
                << name;
        }
}

TEST (BuiltInLayouts, MicrophoneNameLists)
{
    // The current and legacy names sit at matching positions, so one index names the same
    // microphone in both lists; positions 0 and 2 to 5 keep the same text.
    const juce::StringArray current { "Dynamic 57V",   "Dynamic 57M", "Condenser U47F", "Ribbon 160",
                                      "Dynamic 906",   "Dynamic 545", "Dynamic 421M",   "Condenser 87",
                                      "Condenser 414", "Dynamic 7B",  "Ribbon 121" };
    const juce::StringArray legacy { "Dynamic 57V", "SC-57",       "Condenser U47F", "Ribbon 160",
                                     "Dynamic 906", "Dynamic 545", "SC-421",         "SC-87",
                                     "SC-414",      "SC-7B",       "SC-121" };
    EXPECT_EQ (micNames, current);
    EXPECT_EQ (legacyMicNames, legacy);

    // Out-of-range numbers give the empty name.
    EXPECT_TRUE (micNames[11].isEmpty());
    // StringArray's index operator returns an empty string out of range, so 11, one past the last,
    // and -1 both give no name.
    EXPECT_TRUE (micNames[-1].isEmpty());

    // A legacy name becomes the microphone number by its position; an unknown one gives none.
    EXPECT_EQ (legacyMicNames.indexOf ("SC-57"), 1);
    // An entry left unchanged in both lists keeps its index, here 0.
    EXPECT_EQ (legacyMicNames.indexOf ("Dynamic 57V"), 0);
    // indexOf matches case and only legacy text: a name found only in the current list, or one in
    // another case, gives -1.
    EXPECT_EQ (legacyMicNames.indexOf ("Dynamic 57M"), -1);
    EXPECT_EQ (legacyMicNames.indexOf ("sc-57"), -1);
}
