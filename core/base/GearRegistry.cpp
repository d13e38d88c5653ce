/*
 * Keeps a constant table with one row per gear model and answers lookups over it. Every query is a
 * linear scan from the first row, so the first match wins and each list comes back in table order
 * rather than menu order. find matches ids exactly. resolve layers looser spellings of a factory
 * id on top of find, each limited to certain kinds. The other queries filter by class, kind or
 * layout key. The table never changes, so lookups need no call order, and the row pointers they
 * return stay valid for the whole run.
 */
#include "core/base/GearRegistry.h"

namespace
{
// One row per model. Fields: model id, display name, class, kind, slot rows, panel, oversampled,
// tempo-synced, layout key, parameter document key, then the menu entry: list, group, position,
// menu text (null: the display name), menu id (null: the model id), icon, category word, tags,
// genres; last the name its artwork shows (null: the display name). Built-in ids first (their order is the factory's), then the collection in list order.
const GearModel rows[] = {
    { "IRLoader", "IR Loader", "IRLoaderProcessor", GearKind::loader, SlotRows::cab, PanelFormat::cab, false, false, "", "",
      { GearMenuList::none, "", 0, nullptr, nullptr, "", "", "", "" }, nullptr },
    { "CabLoader", "Cab Loader", "CabLoaderProcessor", GearKind::loader, SlotRows::cab, PanelFormat::cab, false, false, "", "",
      { GearMenuList::none, "", 0, nullptr, nullptr, "", "", "", "" }, nullptr },
    { "NAMPlayer", "NAM Player", "NAMPlayerProcessor", GearKind::player, SlotRows::amp, PanelFormat::amp, false, false, "NAMPlayer", "",
      { GearMenuList::amps, "Captures", 2, nullptr, nullptr, "namicon", "captures", "neural amp modeler,namplayer,convnet,wavenet", "" }, nullptr },
    { "_Torbek", "Torbek+", "_TorbekProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "_Torbek", "_Torbek",
      { GearMenuList::amps, "Full Amps", 4, nullptr, nullptr, "Amps/torbekicon", "full amps", "high-gain,highgain,torbek+", "" }, nullptr },
    { "Ossiter", "Ossiter", "DrivePedal", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, true, false, "Ossiter", "Ossiter",
      { GearMenuList::pedals, "", 7, nullptr, nullptr, "Pedals/Ossiter", "overdrive", "ossiter,boost", "" }, nullptr },
    { "OssiterX", "Ossiter X", "DrivePedal", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, true, false, "OssiterX", "OssiterX",
      { GearMenuList::pedals, "", 8, nullptr, nullptr, "Pedals/Ossiter", "overdrive", "ossiterx,modded,boost", "" }, nullptr },
    { "Yallower", "Yallower", "DrivePedal", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, true, false, "Yallower", "Yallower",
      { GearMenuList::pedals, "", 9, nullptr, nullptr, "Pedals/Yallower", "overdrive", "boost", "" }, nullptr },
    { "Plevin", "Plevin", "PlevinProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Plevin", "Plevin",
      { GearMenuList::pedals, "", 10, nullptr, nullptr, "Pedals/Plevin", "compressor", "dynamics,plevin", "" }, nullptr },
    { "TremoloVossel", "Tremolo Vossel", "TremoloProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "TremoloVossel", "TremoloVossel",
      { GearMenuList::pedals, "", 11, nullptr, "Tremolo Vossel", "Pedals/Tremolo", "modulation", "tremolo,vossel", "" }, nullptr },
    { "ChorusMurrin", "Chorus Murrin", "ChorusProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "ChorusMurrin", "ChorusMurrin",
      { GearMenuList::pedals, "", 12, nullptr, "Chorus Murrin", "Pedals/Chorus", "modulation", "chorus,murrin", "" }, nullptr },
    { "Wah", "Wah", "WahProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Wah", "Wah",
      { GearMenuList::pedals, "", 13, nullptr, nullptr, "Pedals/Wah", "modulation", "wah,funk", "" }, nullptr },
    { "Brossel", "Brossel", "PedalEQProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Brossel", "Brossel",
      { GearMenuList::pedals, "", 14, nullptr, nullptr, "Pedals/brossel", "eq", "graphiceq,geq,booster", "" }, nullptr },
    { "Dorrit", "Dorrit", "HarnetPedalProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, true, false, "Dorrit", "Dorrit",
      { GearMenuList::pedals, "", 15, nullptr, nullptr, "Pedals/dorrit", "dorrit", "overdrive,preamp,drivepacka,drive pack a", "" }, nullptr },
    // No category word run into Quorrel's first tag: "overdrive" + "quorrel" would hold "eq".
    { "Quorrel", "Quorrel", "LumbardProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, true, false, "Quorrel", "Quorrel",
      { GearMenuList::pedals, "", 16, nullptr, nullptr, "Pedals/quorrel", "", "overdrive,quorrel,booster,drivepacka,drive pack a", "" }, nullptr },
    { "Gaddle", "Gaddle", "DrivePedal", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, true, false, "Gaddle", "Gaddle",
      { GearMenuList::pedals, "", 17, nullptr, nullptr, "Pedals/gaddle", "fuzz", "sludge,stoner,gaddle,drivepacka,drive pack a", "" }, nullptr },
    { "SpindrelTS", "Spindrel (TS)", "SpindrelProcessorTS", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, true, "SpindrelTS", "SpindrelTS",
      { GearMenuList::pedals, "", 6, nullptr, nullptr, "Pedals/Spindrel", "delay", "spindrel", "" }, "Spindrel" },
    { "Spindrel", "Spindrel", "SpindrelProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Spindrel", "Spindrel",
      { GearMenuList::pedals, "", 5, nullptr, nullptr, "Pedals/Spindrel", "delay", "spindrel", "" }, nullptr },
    { "Hoxley", "Hoxley", "HoxleyProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Hoxley", "Hoxley",
      { GearMenuList::pedals, "", 18, nullptr, nullptr, "Pedals/pedalpack/hoxley", "hoxley", "compressor,mirrel pack,mirrelpack", "" }, nullptr },
    { "Berrimac", "Berrimac", "BerrimacProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Berrimac", "Berrimac",
      { GearMenuList::pedals, "", 20, nullptr, nullptr, "Pedals/pedalpack/berrimac", "berrimac", "wah,autowah,envelope,mirrel pack,mirrelpack", "" }, nullptr },
    { "TheGate", "The Gate", "TheGateProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "TheGate", "TheGate",
      { GearMenuList::pedals, "", 21, "TheGate", nullptr, "Pedals/pedalpack/thegate", "the gate", "thegate,gate,mirrel pack,mirrelpack", "" }, nullptr },
    { "Dunmarrow", "Dunmarrow", "DunmarrowProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Dunmarrow", "Dunmarrow",
      { GearMenuList::pedals, "", 19, nullptr, nullptr, "Pedals/pedalpack/dunmarrow", "dunmarrow", "octave,analog,fuzz,octavedown,octave down,ringer,mirrel pack,mirrelpack", "" }, nullptr },
    { "Tumbrel", "Tumbrel", "VelkProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Tumbrel", "Tumbrel",
      { GearMenuList::pedals, "", 22, nullptr, nullptr, "Pedals/pedalpack/tumbrel", "tumbrel", "delay,envelope,mirrel pack,mirrelpack", "" }, nullptr },
    { "ScorrinDrive", "Scorrin Drive", "DrivePedal", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, true, false, "ScorrinDrive", "ScorrinDrive",
      { GearMenuList::pedals, "", 23, nullptr, nullptr, "Pedals/pedalpackb/scorrindrive", "boost", "drive,scorrin,drivepackb,drive pack b", "" }, nullptr },
    { "Plaskett", "Plaskett", "DrivePedal", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, true, false, "Plaskett", "Plaskett",
      { GearMenuList::pedals, "", 24, nullptr, nullptr, "Pedals/pedalpackb/plaskett", "boost", "grind,drivepackb,drive pack b", "" }, nullptr },
    { "Gimbral1", "GIMBRAL-1", "DrivePedal", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, true, false, "Gimbral1", "Gimbral1",
      { GearMenuList::pedals, "", 25, nullptr, nullptr, "Pedals/pedalpackb/gimbral1", "boost", "drive,drivepackb,drive pack b", "" }, nullptr },
    { "TollickDistortion", "Tollick Distortion", "TollickProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, true, false, "TollickDistortion", "TollickDistortion",
      { GearMenuList::pedals, "", 1, nullptr, nullptr, "tollickicon", "overdrive", "distortion,tollick", "" }, "Tollick" },
    { "BRUMHALDistortion", "BRUMHAL Distortion", "BrumhalDistortionProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, true, false, "BRUMHALDistortion", "BRUMHALDistortion",
      { GearMenuList::pedals, "", 4, "BRUMHAL DIST", nullptr, "brumhaldist", "brumhal pedal pack", "overdrive,distortion,brumhaldistortion", "" }, "BRUMHAL DIST" },
    { "BRUMHALOverdrive", "BRUMHAL Overdrive", "BrumhalOverdriveProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, true, false, "BRUMHALOverdrive", "BRUMHALOverdrive",
      { GearMenuList::pedals, "", 3, "BRUMHAL OD", nullptr, "brumhalod", "brumhal pedal pack", "overdrive,distortion,brumhaldistortion", "" }, "BRUMHAL OD" },
    { "BRUMHALBoost", "BRUMHAL Boost", "BrumhalBoostProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, true, false, "BRUMHALBoost", "BRUMHALBoost",
      { GearMenuList::pedals, "", 2, nullptr, nullptr, "brumhalboost", "brumhal pedal pack", "overdrive,distortion,brumhaldistortion", "" }, nullptr },
    { "Z-IV", "Z-IV", "GEQProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::rack, false, false, "Z-IV", "Z-IV",
      { GearMenuList::rack, "", 1, nullptr, nullptr, "FX/Geq", "eq", "10band,z-iv,equaliser,equalizer,graphic", "" }, nullptr },
    { "Chorus", "Chorus", "RackChorusProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::rack, false, false, "Chorus", "Chorus",
      { GearMenuList::rack, "", 6, nullptr, nullptr, "FX/Chorusfx", "modulation", "chorus", "" }, nullptr },
    { "Compressor", "VAD Comp", "RackCompressorProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::rack, false, false, "Compressor", "Compressor",
      { GearMenuList::rack, "", 3, nullptr, nullptr, "FX/VAD", "compressor", "dynamics,gain,black", "" }, nullptr },
    { "CompressorRed", "ZIR Comp", "RedRackCompressorProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::rack, false, false, "CompressorRed", "CompressorRed",
      { GearMenuList::rack, "", 4, nullptr, nullptr, "FX/ZIR", "compressor", "dynamics,gain,red", "" }, nullptr },
    { "KVVerb", "KV-Verb", "KVVerbProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::rack, false, false, "KVVerb", "KVVerb",
      { GearMenuList::rack, "", 5, nullptr, nullptr, "FX/Verb", "reverb", "echo", "" }, nullptr },
    { "Evrand", "Evrand", "EvrandProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::rack, false, false, "Evrand", "Evrand",
      { GearMenuList::rack, "", 2, nullptr, nullptr, "FX/Evrand", "eq", "parametric,gain,equaliser,equalizer", "" }, nullptr },
    { "Delay", "Delay", "RackDelayProcessor", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::rack, false, false, "Delay", "Delay",
      { GearMenuList::rack, "", 7, nullptr, nullptr, "FX/Delay", "modulation", "delay,echo", "" }, nullptr },
    { "DelayTS", "Delay (TS)", "RackDelayProcessorTS", GearKind::effect, SlotRows::pedal | SlotRows::rack, PanelFormat::rack, false, true, "DelayTS", "DelayTS",
      { GearMenuList::rack, "", 8, nullptr, nullptr, "FX/Delay", "modulation", "delay,temposync,echo", "" }, "Delay" },
    { "Carvash", "Carvash", "CarvashProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Carvash", "Carvash",
      { GearMenuList::amps, "Full Amps", 1, nullptr, nullptr, "carvashicon", "full amps", "high-gain,highgain,midgain,carvash", "" }, nullptr },
    { "Rudoda", "Rudoda", "FasmirProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Rudoda", "Rudoda",
      { GearMenuList::amps, "Full Amps", 7, nullptr, nullptr, "Amps/rudodaIcon", "full amps", "high-gain,highgain,rudoda", "" }, nullptr },
    { "Grallow", "Grallow", "GrallowProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Grallow", "Grallow",
      { GearMenuList::amps, "Full Amps", 11, nullptr, nullptr, "Amps/Grallow", "full amps", "high-gain,highgain,high,gain,grallow,classic series,classicseries", "" }, nullptr },
    { "Thrennic", "Thrennic", "ThrennicProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Thrennic", "Thrennic",
      { GearMenuList::amps, "Full Amps", 12, nullptr, nullptr, "Amps/Thrennic", "full amps", "high-gain,highgain,high,gain,thrennic,classic series,classicseries", "" }, nullptr },
    { "Seltharn", "Seltharn", "SeltharnProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Seltharn", "Seltharn",
      { GearMenuList::amps, "Full Amps", 13, nullptr, nullptr, "Amps/Seltharn", "full amps", "crunch,seltharn,classic series,classicseries", "" }, nullptr },
    { "Ammerlin", "Ammerlin", "AmmerlinProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Ammerlin", "Ammerlin",
      { GearMenuList::amps, "Full Amps", 14, nullptr, nullptr, "Amps/Ammerlin", "full amps", "crunch,ammerlin,high-gain,highgain", "" }, nullptr },
    { "Oskerin", "Oskerin", "OskerinProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Oskerin", "Oskerin",
      { GearMenuList::amps, "Full Amps", 15, nullptr, nullptr, "Amps/Oskerin", "full amps", "crunch,clean", "" }, nullptr },
    { "Kettrix", "Kettrix", "KettrixProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Kettrix", "Kettrix",
      { GearMenuList::amps, "Full Amps", 5, nullptr, nullptr, "Amps/kettrixIcon", "full amps", "high-gain,highgain", "" }, nullptr },
    { "QuenlowHaldrun", "Quenlow Haldrun", "QuenlowProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "QuenlowHaldrun", "QuenlowHaldrun",
      { GearMenuList::amps, "Full Amps", 10, nullptr, "Quenlow Haldrun", "Amps/quenlowIcon", "full amps", "crunch,quenlow,haldrun,custom", "" }, nullptr },
    { "Dravok", "Dravok", "DravokProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Dravok", "Dravok",
      { GearMenuList::amps, "Full Amps", 6, nullptr, nullptr, "Amps/dravokicon", "full amps", "high-gain,highgain,dravok", "" }, nullptr },
    { "Tarquess", "Tarquess", "TarquessProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Tarquess", "Tarquess",
      { GearMenuList::amps, "Full Amps", 16, nullptr, nullptr, "Amps/Tarquess", "full amps", "crunch,clean", "" }, nullptr },
    { "Pindlewick", "Pindlewick", "PindlewickProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Pindlewick", "Pindlewick",
      { GearMenuList::amps, "Full Amps", 17, nullptr, nullptr, "Amps/pindlewickicon", "full amps", "crunch,clean", "" }, nullptr },
    { "Sybrand", "Sybrand", "SybrandProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Sybrand", "Sybrand",
      { GearMenuList::amps, "Full Amps", 8, nullptr, nullptr, "Amps/sybrandicon", "full amps", "high-gain,highgain,custom,sybrand", "" }, nullptr },
    { "Yolvek", "Yolvek", "YolvekProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Yolvek", "Yolvek",
      { GearMenuList::amps, "Full Amps", 9, nullptr, nullptr, "Amps/yolvekicon", "full amps", "high-gain,highgain,yolvek", "" }, nullptr },
    { "Brindor", "Brindor", "BrindorProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Brindor", "Brindor",
      { GearMenuList::amps, "Full Amps", 18, nullptr, nullptr, "Amps/brindoricon", "full amps", "high-gain,highgain,metal,brindor", "" }, nullptr },
    { "Mirabold", "Mirabold", "SnapshotProcessor", GearKind::capture, SlotRows::amp, PanelFormat::amp, false, false, "Mirabold", "",
      { GearMenuList::amps, "Captures", 1, nullptr, nullptr, "playericon", "captures", "snapshots,mirabold,dsp", "" }, nullptr },
    { "Vaylith", "Vaylith", "VaylithProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Vaylith", "Vaylith",
      { GearMenuList::amps, "Full Amps", 3, nullptr, nullptr, "vaylithicon", "full amps", "high-gain,highgain,torbek+", "" }, nullptr },
    { "Zentor", "Zentor", "ZentorProcessor", GearKind::amp, SlotRows::amp, PanelFormat::amp, false, false, "Zentor", "Zentor",
      { GearMenuList::amps, "Full Amps", 2, nullptr, nullptr, "zentoricon", "full amps", "high-gain,highgain,midgain", "" }, nullptr },
    { "Wembrin", "Wembrin", "DoravoExtraProcessor", GearKind::capture, SlotRows::amp, PanelFormat::amp, false, false, "Wembrin", "",
      { GearMenuList::amps, "Doravo 2 +", 2, nullptr, nullptr, "Doravo2/WembrinIcon", "", "doravo2+,doravo2 +,wembrin,crunch", "" }, nullptr },
    { "Cadrow", "Cadrow", "DoravoExtraProcessor", GearKind::capture, SlotRows::amp, PanelFormat::amp, false, false, "Cadrow", "",
      { GearMenuList::amps, "Doravo 2 +", 3, nullptr, nullptr, "Doravo2/CadrowIcon", "", "doravo2+,doravo2 +,cadrow,highgain,high-gain,high gain", "" }, nullptr },
    { "Imbrel", "Imbrel", "DoravoExtraProcessor", GearKind::capture, SlotRows::amp, PanelFormat::amp, false, false, "Imbrel", "",
      { GearMenuList::amps, "Doravo 2 +", 4, nullptr, nullptr, "Doravo2/ImbrelIcon", "", "doravo2+,doravo2 +,imbrel,crunch", "" }, nullptr },
    { "Prosk", "Prosk", "DoravoExtraProcessor", GearKind::capture, SlotRows::amp, PanelFormat::amp, false, false, "Prosk", "",
      { GearMenuList::amps, "Doravo 2 +", 1, nullptr, nullptr, "Doravo2/ProskIcon", "", "doravo2+,doravo2 +,prosk,crunch", "" }, nullptr },
    { "Faldric", "Faldric", "DoravoExtraProcessor", GearKind::capture, SlotRows::amp, PanelFormat::amp, false, false, "Faldric", "",
      { GearMenuList::amps, "Doravo 2 +", 5, nullptr, nullptr, "Doravo2/FaldricIcon", "", "doravo2+,doravo2 +,faldric,crunch", "" }, nullptr },
    { "Marrowby", "Marrowby", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Marrowby", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconMarrowby", "", "marrowby,marrowby", "clean" }, nullptr },
    { "Pellsworth", "Pellsworth", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Pellsworth", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconPellsworth", "", "pellsworth,pellsworth", "clean,crunch" }, nullptr },
    { "Thoranby", "Thoranby", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Thoranby", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconThoranby", "", "thoranby,thoranby", "crunch" }, nullptr },
    { "Sannick", "Sannick", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Sannick", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconSannick", "", "sannick,sannick", "highgain,high gain,high-gain" }, nullptr },
    { "Coskin", "Coskin", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Coskin", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/icon Coskin", "", "coskin,coskin", "highgain,high gain,high-gain" }, nullptr },
    { "Harrowmel", "Harrowmel", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Harrowmel", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconHarrowmel", "", "harrowmel,harrowmel", "crunch" }, nullptr },
    { "Baskerel", "Baskerel", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Baskerel", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconBaskerel", "", "baskerel,baskerel", "highgain,high gain,high-gain" }, nullptr },
    { "Wrenfold", "Wrenfold", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Wrenfold", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconWrenfold", "", "wrenfold,wrenfold", "highgain,high gain,high-gain" }, nullptr },
    { "Irrimoth", "Irrimoth", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Irrimoth", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconIrrimoth", "", "irrimoth,irrimoth", "highgain,high gain,high-gain" }, nullptr },
    { "Mantovel", "Mantovel", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Mantovel", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconMantovel", "", "mantovel,mantovel", "clean,crunch" }, nullptr },
    { "Ostrand", "Ostrand", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Ostrand", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconOstrand", "", "ostrand,ostrand", "clean,crunch" }, nullptr },
    { "Lusarn", "Lusarn", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Lusarn", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconLusarn", "", "lusarn,lusarn", "clean,crunch" }, nullptr },
    { "Jostrel", "Jostrel", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Jostrel", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconJostrel", "", "jostrel,jostrel", "clean,crunch" }, nullptr },
    { "Olvester", "Olvester", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Olvester", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconOlvester", "", "olvester,olvester", "highgain,high gain,high-gain" }, nullptr },
    { "Selvor", "Selvor", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Selvor", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconSelvor", "", "selvor,selvor", "clean,crunch" }, nullptr },
    { "Mellorin", "Mellorin", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Mellorin", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconMellorin", "", "mellorin,mellorin", "clean,crunch" }, nullptr },
    { "Strevin", "Strevin", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Strevin", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconStrevin", "", "strevin,strevin", "clean,crunch" }, nullptr },
    { "Cavering", "Cavering", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Cavering", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconCavering", "", "cavering,cavering", "clean,crunch,high-gain,high gain,highgain" }, nullptr },
    { "Rundell", "Rundell", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Rundell", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconRundell", "", "rundell,rundell", "clean,crunch" }, nullptr },
    { "Ambrith", "Ambrith", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Ambrith", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconAmbrith", "", "ambrith,ambrith", "clean,crunch" }, nullptr },
    { "Saffel Clean", "Saffel Clean", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Saffel Clean", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconSaffel Clean", "", "saffel clean,saffelclean", "clean,crunch" }, nullptr },
    { "Wistral", "Wistral", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Wistral", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconWistral", "", "wistral,wistral", "clean,crunch" }, nullptr },
    { "Blenvor", "Blenvor", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Blenvor", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconBlenvor", "", "blenvor,blenvor", "clean,crunch" }, nullptr },
    { "Tembric", "Tembric", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Tembric", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconTembric", "", "tembric,tembric", "clean,crunch" }, nullptr },
    { "Pellrow", "Pellrow", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Pellrow", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconPellrow", "", "pellrow,pellrow", "clean,crunch" }, nullptr },
    { "Brosmere", "Brosmere", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Brosmere", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconBrosmere", "", "brosmere,brosmere", "clean,crunch" }, nullptr },
    { "Brevvan", "Brevvan", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Brevvan", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconBrevvan", "", "brevvan,brevvan", "clean,crunch,high-gain,high gain,highgain" }, nullptr },
    { "Kittamar", "Kittamar", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Kittamar", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconKittamar", "", "kittamar,kittamar", "clean,crunch" }, nullptr },
    { "Wilbrack", "Wilbrack", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Wilbrack", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconWilbrack", "", "wilbrack,wilbrack", "highgain,high gain,high-gain" }, nullptr },
    { "Drummock", "Drummock", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Drummock", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconDrummock", "", "drummock,drummock", "crunch" }, nullptr },
    { "Corvallen", "Corvallen", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Corvallen", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconCorvallen", "", "corvallen,corvallen", "crunch" }, nullptr },
    { "Mellorin Drive", "Mellorin Drive", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Mellorin Drive", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconMellorin Drive", "", "mellorin drive,mellorindrive", "crunch" }, nullptr },
    { "Quembly", "Quembly", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Quembly", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconQuembly", "", "quembly,quembly", "highgain,high gain,high-gain" }, nullptr },
    { "Vondral", "Vondral", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Vondral", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconVondral", "", "vondral,vondral", "crunch" }, nullptr },
    { "Saffel Drive", "Saffel Drive", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Saffel Drive", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconSaffel Drive", "", "saffel drive,saffeldrive", "crunch" }, nullptr },
    { "Trasker", "Trasker", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Trasker", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconTrasker", "", "trasker,trasker", "highgain,high gain,high-gain" }, nullptr },
    { "Sturrow", "Sturrow", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Sturrow", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconSturrow", "", "sturrow,sturrow", "highgain,high gain,high-gain" }, nullptr },
    { "Alvastin", "Alvastin", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Alvastin", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconAlvastin", "", "alvastin,alvastin", "highgain,high gain,high-gain" }, nullptr },
    { "Kalbrun", "Kalbrun", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Kalbrun", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconKalbrun", "", "kalbrun,kalbrun", "highgain,high gain,high-gain" }, nullptr },
    { "Yornwell", "Yornwell", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Yornwell", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconYornwell", "", "yornwell,yornwell", "highgain,high gain,high-gain" }, nullptr },
    { "Quillet", "Quillet", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Quillet", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconQuillet", "", "quillet,quillet", "highgain,high gain,high-gain" }, nullptr },
    { "Gudrim", "Gudrim", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Gudrim", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconGudrim", "", "gudrim,gudrim", "custom,highgain,high gain,high-gain" }, nullptr },
    { "Pradis", "Pradis", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Pradis", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconPradis", "", "pradis,pradis", "highgain,high gain,high-gain" }, nullptr },
    { "Fostrum", "Fostrum", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Fostrum", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconFostrum", "", "fostrum,fostrum", "crunch" }, nullptr },
    { "Ondrick", "Ondrick", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Ondrick", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconOndrick", "", "ondrick,ondrick", "highgain,high gain,high-gain" }, nullptr },
    { "Cradwick", "Cradwick", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Cradwick", "Collection",
      { GearMenuList::amps, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconCradwick", "", "cradwick,cradwick", "highgain,high gain,high-gain" }, nullptr },
    { "Norvast", "Norvast", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Norvast", "Collection",
      { GearMenuList::amps, "Doravo 2 Bass", 0, nullptr, nullptr, "Doravo2/iconNorvast", "", "norvast,norvastbass", "" }, nullptr },
    { "Ilvernis", "Ilvernis", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Ilvernis", "Collection",
      { GearMenuList::amps, "Doravo 2 Bass", 0, nullptr, nullptr, "Doravo2/iconIlvernis", "", "ilvernis,ilvernisbass", "" }, nullptr },
    { "Kelvast", "Kelvast", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Kelvast", "Collection",
      { GearMenuList::amps, "Doravo 2 Bass", 0, nullptr, nullptr, "Doravo2/iconKelvast", "", "kelvast,kelvastbass", "" }, nullptr },
    { "Gorrabel", "Gorrabel", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Gorrabel", "Collection",
      { GearMenuList::amps, "Doravo 2 Bass", 0, nullptr, nullptr, "Doravo2/iconGorrabel", "", "gorrabel,gorrabelbass", "" }, nullptr },
    { "Haskith", "Haskith", "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, false, false, "Haskith", "Collection",
      { GearMenuList::amps, "Doravo 2 Bass", 0, nullptr, nullptr, "Doravo2/iconHaskith", "", "haskith,haskithbass", "" }, nullptr },
    { "Fentrim", "Fentrim", "PalomberProcessor", GearKind::collection, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Fentrim", "Collection",
      { GearMenuList::pedals, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconFentrim", "", "fentrim", "overdrive" }, nullptr },
    { "Kobrin", "Kobrin", "PalomberProcessor", GearKind::collection, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Kobrin", "Collection",
      { GearMenuList::pedals, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconKobrin", "", "kobrin", "distortion" }, nullptr },
    { "Ratchel", "Ratchel", "PalomberProcessor", GearKind::collection, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Ratchel", "Collection",
      { GearMenuList::pedals, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconRatchel", "", "ratchel", "distortion,heavy metal,heavy,metal" }, nullptr },
    { "Mirvis", "Mirvis", "PalomberProcessor", GearKind::collection, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Mirvis", "Collection",
      { GearMenuList::pedals, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconMirvis", "", "mirvis", "overdrive" }, nullptr },
    { "Quasset", "Quasset", "PalomberProcessor", GearKind::collection, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Quasset", "Collection",
      { GearMenuList::pedals, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconQuasset", "", "quasset", "overdrive" }, nullptr },
    { "Volpin", "Volpin", "PalomberProcessor", GearKind::collection, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Volpin", "Collection",
      { GearMenuList::pedals, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconVolpin", "", "volpin", "distortion,metal" }, nullptr },
    { "Orrant", "Orrant", "PalomberProcessor", GearKind::collection, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Orrant", "Collection",
      { GearMenuList::pedals, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconOrrant", "", "orrant", "overdrive" }, nullptr },
    { "Lathom", "Lathom", "PalomberProcessor", GearKind::collection, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Lathom", "Collection",
      { GearMenuList::pedals, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconLathom", "", "lathom", "overdrive" }, nullptr },
    { "Spurnel", "Spurnel", "PalomberProcessor", GearKind::collection, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Spurnel", "Collection",
      { GearMenuList::pedals, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconSpurnel", "", "spurnel", "distortion" }, nullptr },
    { "Hobbet", "Hobbet", "PalomberProcessor", GearKind::collection, SlotRows::pedal | SlotRows::rack, PanelFormat::pedal, false, false, "Hobbet", "Collection",
      { GearMenuList::pedals, "Doravo 2", 0, nullptr, nullptr, "Doravo2/iconHobbet", "", "hobbet", "overdrive,drive" }, nullptr },
};

// Computed from the array itself, so adding or removing a row changes size() and end() with no
// other edit.
constexpr int rowCount = (int) (sizeof (rows) / sizeof (rows[0]));
} // namespace

namespace GearRegistry
{
// Together with end(), bounds the table as the half-open range [begin(), end()) in table order.
// The pointers refer to static storage.
const GearModel* begin() noexcept
{
    return rows;
}

// One past the last row, equal to begin() + size(), and must never be dereferenced.
const GearModel* end() noexcept
{
    return rows + rowCount;
}

// Row count fixed at compile time, the same value as end() - begin().
int size() noexcept
{
    return rowCount;
}

// Exact, case-sensitive match on the model id, scanning from the first row; the first matching row
// wins. For example, find ("Wah") returns the Wah row, while find ("wah") and find ("Tremolo
// Vossel") return null because the stored ids are "Wah" and "TremoloVossel". Each call walks up to
// size() rows.
const GearModel* find (const juce::String& modelId) noexcept
{
    for (const auto& row : rows)
        if (modelId == row.modelId)
            return &row;
    // Null when no row matches, so callers must check the result before using it.
    return nullptr;
}

// Maps a factory id onto a row by trying three spellings in turn. The later ones accept fewer
// kinds of gear, so a loose spelling can only reach certain rows.
const GearModel* resolve (const juce::String& factoryId) noexcept
{
    // First attempt: the id exactly as given, for any kind, loaders and players included. For
    // example, resolve ("CabLoader") returns the Cab Loader row, and resolve ("_Torbek") returns
    // the Torbek+ row.
    if (const auto* row = find (factoryId))
        return row;

    // Second attempt: underscores read as spaces, accepted only when the row found is a
    // collection. "Saffel_Clean" becomes "Saffel Clean" and resolves to that collection row. A
    // converted id that lands on a row of any other kind is not returned here and falls through to
    // the third attempt.
    if (const auto* row = find (factoryId.replaceCharacter ('_', ' ')); row != nullptr && row->kind == GearKind::collection)
        return row;

    // The third attempt starts from the original id with spaces removed, not from the underscore
    // form. So "Tremolo_Vossel" keeps its underscore and finds nothing, while "Tremolo Vossel"
    // becomes "TremoloVossel".
    const auto compact = factoryId.removeCharacters (" ");
    // An id that is empty or made only of spaces compacts to nothing and returns null without a
    // further scan.
    if (compact.isEmpty())
        return nullptr;
    // Only amp, effect and capture rows are accepted from the compacted id. "Chorus Murrin"
    // compacts to "ChorusMurrin", an effect, and is returned. "IR Loader" and "NAM Player" compact
    // to existing ids, but a loader and a player are rejected, so both give null.
    if (const auto* row = find (compact))
        if (row->kind == GearKind::amp || row->kind == GearKind::effect || row->kind == GearKind::capture)
            return row;
    // Null when all three attempts miss, or when each match has a kind its attempt does not
    // accept.
    return nullptr;
}

// Every row whose class name equals the argument, in table order; several models can share one
// class. "DrivePedal" yields seven rows, from Ossiter through Gimbral1. "DoravoExtraProcessor"
// yields Wembrin, Cadrow, Imbrel, Prosk and Faldric. An unknown class gives an empty array.
juce::Array<const GearModel*> findByClass (const juce::String& className)
{
    juce::Array<const GearModel*> found;
    for (const auto& row : rows)
        if (className == row.className)
            found.add (&row);
    // The array holds pointers into the static table, not copies of rows.
    return found;
}

// Class name for a model id by exact match; for example, "Plevin" gives "PlevinProcessor". An
// unknown id gives an empty string.
juce::String classNameOf (const juce::String& modelId)
{
    const auto* row = find (modelId);
    return row != nullptr ? juce::String (row->className) : juce::String();
}

// Rows of one kind in table order. ofKind (GearKind::loader) gives IRLoader, then CabLoader. The
// amp kind lists _Torbek before Carvash because _Torbek sits earlier in the table, even though its
// menu position number is higher.
juce::Array<const GearModel*> ofKind (GearKind kind)
{
    juce::Array<const GearModel*> found;
    for (const auto& row : rows)
        if (row.kind == kind)
            found.add (&row);
    return found;
}

// Same filter as ofKind, but collects the model ids as text, again in table order. For example,
// idsOfKind (GearKind::player) gives only "NAMPlayer".
juce::StringArray idsOfKind (GearKind kind)
{
    juce::StringArray ids;
    for (const auto& row : rows)
        if (row.kind == kind)
            ids.add (row.modelId);
    return ids;
}

// Row whose layout key equals the argument exactly; the first such row in table order wins.
const GearModel* findByLayout (const juce::String& layoutKey) noexcept
{
    // Guards the blank key. Both loader rows store an empty layout key, so without this check an
    // empty argument would match the IR Loader row.
    if (layoutKey.isEmpty())
        return nullptr;
    for (const auto& row : rows)
        if (layoutKey == row.layout)
            return &row;
    // Null for a key no row carries.
    return nullptr;
}

// Layout key of a model id. Most rows use their own model id as the key, but the two loaders have
// none. So layoutKeyOf ("IRLoader") and an unknown id both give an empty string, and the result
// alone cannot tell them apart.
juce::String layoutKeyOf (const juce::String& modelId)
{
    const auto* row = find (modelId);
    return row != nullptr ? juce::String (row->layout) : juce::String();
}
} // namespace GearRegistry
