/*
 * Holds every gear model in one constant table built at compile time, and answers lookups over it.
 * Each row starts from a builder that fixes the kind, the slot rows, the panel format and the menu
 * list. Chained Row calls then each return a changed copy, and the conversion to GearModel hands
 * the finished row to the table. Lookups scan the table in order and return pointers into it,
 * which stay valid for the whole run. resolve also accepts ids written with spaces or underscores.
 */
#include "base/GearRegistry.h"
#include <cstring>
#include <utility>

namespace
{
// A row under construction: a builder below fills what every model of its sort shares (kind, slot
// rows, panel, gear menu list), the calls after it the rest.
struct Row
{
    // The model being filled; each call below changes a copy of it.
    GearModel model;

    // Defined before the calls that use them: clang evaluates the table before it would define
    // a member template that comes later in the class.
    template <typename Field, typename Value>
    constexpr Row with (Field GearModel::*field, Value value) const
    {
        // Copying first keeps each call const and constexpr, so a chain such as
        // pedal(...).name(...).oversampled() builds the row in steps without changing any earlier
        // Row.
        auto row = *this;
        row.model.*field = value;
        return row;
    }
    constexpr Row withMenu (const char* GearMenuEntry::*field, const char* value) const
    {
        // The same copy-and-set step for one field of the nested menu entry, which with cannot
        // reach because its pointer type is to a GearModel member.
        auto row = *this;
        row.model.menu.*field = value;
        return row;
    }

    // Replaces only the display name. modelId keeps the id given to the builder, so
    // "TremoloVossel" is shown as "Tremolo Vossel".
    constexpr Row name (const char* displayName) const { return with (&GearModel::displayName, displayName); }
    // These flags are only ever set to true. A row that never calls them keeps whatever row's
    // value-initialised model gave them.
    constexpr Row oversampled() const { return with (&GearModel::oversampled, true); }
    constexpr Row tempoSynced() const { return with (&GearModel::tempoSynced, true); }
    // A panel title separate from the display name: for example, "Spindrel (TS)" uses "Spindrel".
    constexpr Row title (const char* panelTitle) const { return with (&GearModel::panelTitle, panelTitle); }

    // The built-in documents: paths relative to resources/layouts and resources/parameters.
    constexpr Row layout (const char* path) const { return with (&GearModel::layout, path); }
    // Collection rows all point at GearRegistry::collectionParameters. Other rows name their own
    // document, and several share one, such as effects/DrivePedal.xml.
    constexpr Row parameters (const char* path) const { return with (&GearModel::parameters, path); }

    // The gear menu row: its group (none in the pedal and rack lists), position in the group,
    // icon, category word and search tags.
    constexpr Row menu (const char* group, int position, const char* icon, const char* category, const char* tags) const
    {
        // The whole entry is replaced except its list, which comes from the builder. menuName,
        // menuId and genres must therefore come after menu, or they are reset.
        auto row = *this;
        row.model.menu = { model.menu.list, group, position, nullptr, nullptr, icon, category, tags, "" };
        return row;
    }
    constexpr Row menu (int position, const char* icon, const char* category, const char* tags) const
    {
        return menu ("", position, icon, category, tags);
    }
    // Overrides the entry's name, as "TheGate" does while its display name is "The Gate".
    constexpr Row menuName (const char* text) const { return withMenu (&GearMenuEntry::name, text); }
    // Overrides the entry's gear id, as "Tremolo Vossel" does for the model "TremoloVossel".
    constexpr Row menuId (const char* gearId) const { return withMenu (&GearMenuEntry::gearId, gearId); }
    // Only collection rows set genres, as one comma-separated string of words.
    constexpr Row genres (const char* words) const { return withMenu (&GearMenuEntry::genres, words); }

    // Lets each table entry, which is a Row expression, initialise a GearModel element.
    constexpr operator GearModel() const { return model; }
};

// A model whose display name is its id, without built-in documents until the row names them.
constexpr Row row (const char* id, const char* className, GearKind kind, unsigned slots, PanelFormat panel,
                   GearMenuList list)
{
    // Value-initialised first, so any field not set below starts from its default value.
    GearModel model {};
    // The display name and the id share one pointer until name replaces the display name.
    model.modelId = model.displayName = id;
    model.className = className;
    model.kind = kind;
    model.slots = slots;
    model.panel = panel;
    // Empty strings, not null, so comparisons against layout and parameters have a string to read.
    // findByLayout still refuses an empty path, so rows without a layout never match it.
    model.layout = model.parameters = "";
    // Menu position 0, with an empty group, icon, category and tags, until menu fills them.
    model.menu = { list, "", 0, nullptr, nullptr, "", "", "", "" };
    return { model };
}

// Both slot-row bits, so pedal and rack effects carry the pedal row and the rack row alike.
constexpr unsigned pedalOrRack = SlotRows::pedal | SlotRows::rack;

// An effect offered in the pedal list, drawn on a pedal panel.
constexpr Row pedal (const char* id, const char* className)
{
    return row (id, className, GearKind::effect, pedalOrRack, PanelFormat::pedal, GearMenuList::pedals);
}

// An effect offered in the rack list, drawn on a rack panel.
constexpr Row rack (const char* id, const char* className)
{
    // Same kind and slot rows as pedal; only the panel format and the menu list differ.
    return row (id, className, GearKind::effect, pedalOrRack, PanelFormat::rack, GearMenuList::rack);
}

constexpr Row amp (const char* id, const char* className)
{
    return row (id, className, GearKind::amp, SlotRows::amp, PanelFormat::amp, GearMenuList::amps);
}

// The capture player and the capture amps: their own parameters, a built-in layout.
constexpr Row capture (const char* id, const char* className)
{
    // Captures, the player and amps all take the amp slot row, the amp panel and the amp list;
    // they differ only in GearKind. resolve's last step accepts captures and amps but not players.
    return row (id, className, GearKind::capture, SlotRows::amp, PanelFormat::amp, GearMenuList::amps);
}

constexpr Row neuralPlayer (const char* id, const char* className)
{
    return row (id, className, GearKind::player, SlotRows::amp, PanelFormat::amp, GearMenuList::amps);
}

// Cabinet-slot gear: its own parameters and panel, in no gear menu.
constexpr Row loader (const char* id, const char* className)
{
    // GearMenuList::none keeps loaders out of every gear menu. Both loaders in the table set only
    // their display names, so their layout and parameters stay empty.
    return row (id, className, GearKind::loader, SlotRows::cab, PanelFormat::cab, GearMenuList::none);
}

// Collection models: the one collection class and the collection's shared parameter document.
// The layout each row names is the one tools/panelgen writes from the model's collection row.
constexpr Row collectionAmp (const char* name)
{
    // Every collection amp shares one class, PalomberProcessor, and one parameter document; only
    // the layout differs from row to row.
    return row (name, "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, GearMenuList::amps)
        .parameters (GearRegistry::collectionParameters);
}

constexpr Row collectionPedal (const char* name)
{
    // The pedal form: pedal and rack slot rows, a pedal panel and the pedal list, with the same
    // class and document as collectionAmp.
    return row (name, "PalomberProcessor", GearKind::collection, pedalOrRack, PanelFormat::pedal, GearMenuList::pedals)
        .parameters (GearRegistry::collectionParameters);
}

// One row per model: built-in ids first (their order is the factory's), then the collection in
// list order.
// Kept from the formatter, which would give every call of a row a line of its own.
// clang-format off
constexpr GearModel rows[] = {
    loader ("IRLoader", "IRLoaderProcessor").name ("IR Loader"),
    loader ("CabLoader", "CabLoaderProcessor").name ("Cab Loader"),
    neuralPlayer ("NAMPlayer", "NAMPlayerProcessor").name ("NAM Player")
        .menu ("Captures", 2, "namicon", "captures", "neural amp modeler,namplayer,convnet,wavenet")
        .layout ("amps/NAMPlayer.xml"),
    amp ("_Torbek", "TorbekPlusProcessor").name ("Torbek+")
        .menu ("Full Amps", 4, "Amps/torbekicon", "full amps", "high-gain,highgain,torbek+")
        .layout ("amps/Torbek.xml").parameters ("amps/Torbek.xml"),
    pedal ("Ossiter", "DrivePedal").oversampled().menu (7, "Pedals/Ossiter", "overdrive", "ossiter,boost")
        .layout ("pedals/OSSITER.xml").parameters ("effects/DrivePedal.xml"),
    pedal ("OssiterX", "DrivePedal").name ("Ossiter X").oversampled()
        .menu (8, "Pedals/Ossiter", "overdrive", "ossiterx,modded,boost")
        .layout ("pedals/OSSITERX.xml").parameters ("effects/DrivePedal.xml"),
    pedal ("Yallower", "DrivePedal").oversampled().menu (9, "Pedals/Yallower", "overdrive", "boost")
        .layout ("pedals/YALLOWER.xml").parameters ("effects/DrivePedal.xml"),
    pedal ("Plevin", "PlevinProcessor").menu (10, "Pedals/Plevin", "compressor", "dynamics,plevin")
        .layout ("pedals/PLEVIN.xml").parameters ("effects/Plevin.xml"),
    pedal ("TremoloVossel", "TremoloProcessor").name ("Tremolo Vossel")
        .menu (11, "Pedals/Tremolo", "modulation", "tremolo,vossel").menuId ("Tremolo Vossel")
        .layout ("pedals/TREMOLO.xml").parameters ("effects/TremoloVossel.xml"),
    pedal ("ChorusMurrin", "ChorusProcessor").name ("Chorus Murrin")
        .menu (12, "Pedals/Chorus", "modulation", "chorus,murrin").menuId ("Chorus Murrin")
        .layout ("pedals/CHORUS.xml").parameters ("effects/ChorusMurrin.xml"),
    pedal ("Wah", "WahProcessor").menu (13, "Pedals/Wah", "modulation", "wah,funk")
        .layout ("pedals/WAH.xml").parameters ("effects/Wah.xml"),
    pedal ("Brossel", "PedalEQProcessor").menu (14, "Pedals/brossel", "eq", "graphiceq,geq,booster")
        .layout ("pedals/Brossel.xml").parameters ("effects/Brossel.xml"),
    pedal ("Dorrit", "HarnetPedalProcessor").oversampled()
        .menu (15, "Pedals/dorrit", "dorrit", "overdrive,preamp,drivepacka,drive pack a")
        .layout ("pedals/Dorrit.xml").parameters ("effects/Dorrit.xml"),
    pedal ("Quorrel", "LumbardProcessor").oversampled()
        .menu (16, "Pedals/quorrel", "", "overdrive,quorrel,booster,drivepacka,drive pack a")
        .layout ("pedals/QUORREL.xml").parameters ("effects/Quorrel.xml"),
    pedal ("Gaddle", "DrivePedal").oversampled()
        .menu (17, "Pedals/gaddle", "fuzz", "sludge,stoner,gaddle,drivepacka,drive pack a")
        .layout ("pedals/GADDLE.xml").parameters ("effects/Gaddle.xml"),
    pedal ("SpindrelTS", "SpindrelProcessorTS").name ("Spindrel (TS)").tempoSynced().title ("Spindrel")
        .menu (6, "Pedals/Spindrel", "delay", "spindrel")
        .layout ("pedals/SpindrelTS.xml").parameters ("effects/DelayDivisions.xml"),
    pedal ("Spindrel", "SpindrelProcessor").menu (5, "Pedals/Spindrel", "delay", "spindrel")
        .layout ("pedals/SPINDREL.xml").parameters ("effects/DelayMilliseconds.xml"),
    pedal ("Hoxley", "HoxleyProcessor")
        .menu (18, "Pedals/pedalpack/hoxley", "hoxley", "compressor,mirrel pack,mirrelpack")
        .layout ("pedals/Hoxley.xml").parameters ("effects/Hoxley.xml"),
    pedal ("Berrimac", "BerrimacProcessor")
        .menu (20, "Pedals/pedalpack/berrimac", "berrimac", "wah,autowah,envelope,mirrel pack,mirrelpack")
        .layout ("pedals/Berrimac.xml").parameters ("effects/Berrimac.xml"),
    pedal ("TheGate", "TheGateProcessor").name ("The Gate")
        .menu (21, "Pedals/pedalpack/thegate", "the gate", "thegate,gate,mirrel pack,mirrelpack").menuName ("TheGate")
        .layout ("pedals/TheGate.xml").parameters ("effects/TheGate.xml"),
    pedal ("Dunmarrow", "DunmarrowProcessor")
        .menu (19, "Pedals/pedalpack/dunmarrow", "dunmarrow", "octave,analog,fuzz,octavedown,octave down,ringer,mirrel pack,mirrelpack")
        .layout ("pedals/Dunmarrow.xml").parameters ("effects/Dunmarrow.xml"),
    pedal ("Tumbrel", "VelkProcessor")
        .menu (22, "Pedals/pedalpack/tumbrel", "tumbrel", "delay,envelope,mirrel pack,mirrelpack")
        .layout ("pedals/Tumbrel.xml").parameters ("effects/Tumbrel.xml"),
    pedal ("ScorrinDrive", "DrivePedal").name ("Scorrin Drive").oversampled()
        .menu (23, "Pedals/pedalpackb/scorrindrive", "boost", "drive,scorrin,drivepackb,drive pack b")
        .layout ("pedals/ScorrinDrive.xml").parameters ("effects/DrivePedal.xml"),
    pedal ("Plaskett", "DrivePedal").oversampled()
        .menu (24, "Pedals/pedalpackb/plaskett", "boost", "grind,drivepackb,drive pack b")
        .layout ("pedals/Plaskett.xml").parameters ("effects/DrivePedal.xml"),
    pedal ("Gimbral1", "DrivePedal").name ("GIMBRAL-1").oversampled()
        .menu (25, "Pedals/pedalpackb/gimbral1", "boost", "drive,drivepackb,drive pack b")
        .layout ("pedals/Gimbral1.xml").parameters ("effects/DrivePedal.xml"),
    pedal ("TollickDistortion", "TollickProcessor").name ("Tollick Distortion").oversampled().title ("Tollick")
        .menu (1, "tollickicon", "overdrive", "distortion,tollick")
        .layout ("pedals/TollickGUI.xml").parameters ("effects/TollickDistortion.xml"),
    pedal ("BRUMHALDistortion", "BrumhalDistortionProcessor").name ("BRUMHAL Distortion").oversampled().title ("BRUMHAL DIST")
        .menu (4, "brumhaldist", "brumhal pedal pack", "overdrive,distortion,brumhaldistortion").menuName ("BRUMHAL DIST")
        .layout ("pedals/BRUMHALDistortion.xml").parameters ("effects/Brumhal.xml"),
    pedal ("BRUMHALOverdrive", "BrumhalOverdriveProcessor").name ("BRUMHAL Overdrive").oversampled().title ("BRUMHAL OD")
        .menu (3, "brumhalod", "brumhal pedal pack", "overdrive,distortion,brumhaldistortion").menuName ("BRUMHAL OD")
        .layout ("pedals/BRUMHALOverdrive.xml").parameters ("effects/Brumhal.xml"),
    pedal ("BRUMHALBoost", "BrumhalBoostProcessor").name ("BRUMHAL Boost").oversampled()
        .menu (2, "brumhalboost", "brumhal pedal pack", "overdrive,distortion,brumhaldistortion")
        .layout ("pedals/BRUMHALBoost.xml").parameters ("effects/Brumhal.xml"),
    rack ("Z-IV", "GEQProcessor").menu (1, "FX/Geq", "eq", "10band,z-iv,equaliser,equalizer,graphic")
        .layout ("rack/GEQ.xml").parameters ("effects/Z-IV.xml"),
    rack ("Chorus", "RackChorusProcessor").menu (6, "FX/Chorusfx", "modulation", "chorus")
        .layout ("rack/CHORUS.xml").parameters ("effects/Chorus.xml"),
    rack ("Compressor", "RackCompressorProcessor").name ("VAD Comp")
        .menu (3, "FX/VAD", "compressor", "dynamics,gain,black")
        .layout ("rack/COMPRESSOR.xml").parameters ("effects/Compressor.xml"),
    rack ("CompressorRed", "RedRackCompressorProcessor").name ("ZIR Comp")
        .menu (4, "FX/ZIR", "compressor", "dynamics,gain,red")
        .layout ("rack/COMPRESSORRED.xml").parameters ("effects/Compressor.xml"),
    rack ("KVVerb", "KVVerbProcessor").name ("KV-Verb").menu (5, "FX/Verb", "reverb", "echo")
        .layout ("rack/KVVERB.xml").parameters ("effects/KVVerb.xml"),
    rack ("Evrand", "EvrandProcessor").menu (2, "FX/Evrand", "eq", "parametric,gain,equaliser,equalizer")
        .layout ("rack/EVRAND.xml").parameters ("effects/Evrand.xml"),
    rack ("Delay", "RackDelayProcessor").menu (7, "FX/Delay", "modulation", "delay,echo")
        .layout ("rack/DELAY.xml").parameters ("effects/DelayMilliseconds.xml"),
    rack ("DelayTS", "RackDelayProcessorTS").name ("Delay (TS)").tempoSynced().title ("Delay")
        .menu (8, "FX/Delay", "modulation", "delay,temposync,echo")
        .layout ("rack/DelayTS.xml").parameters ("effects/DelayDivisions.xml"),
    amp ("Carvash", "CarvashProcessor")
        .menu ("Full Amps", 1, "carvashicon", "full amps", "high-gain,highgain,midgain,carvash")
        .layout ("amps/Carvash.xml").parameters ("amps/Carvash.xml"),
    amp ("Rudoda", "FasmirProcessor")
        .menu ("Full Amps", 7, "Amps/rudodaIcon", "full amps", "high-gain,highgain,rudoda")
        .layout ("amps/RUDODA.xml").parameters ("amps/Rudoda.xml"),
    amp ("Grallow", "GrallowProcessor")
        .menu ("Full Amps", 11, "Amps/Grallow", "full amps", "high-gain,highgain,high,gain,grallow,classic series,classicseries")
        .layout ("amps/GRALLOW.xml").parameters ("amps/TwoChannelHead.xml"),
    amp ("Thrennic", "ThrennicProcessor")
        .menu ("Full Amps", 12, "Amps/Thrennic", "full amps", "high-gain,highgain,high,gain,thrennic,classic series,classicseries")
        .layout ("amps/THRENNIC.xml").parameters ("amps/TwoChannelHead.xml"),
    amp ("Seltharn", "SeltharnProcessor")
        .menu ("Full Amps", 13, "Amps/Seltharn", "full amps", "crunch,seltharn,classic series,classicseries")
        .layout ("amps/SELTHARN.xml").parameters ("amps/TwoChannelHead.xml"),
    amp ("Ammerlin", "AmmerlinProcessor")
        .menu ("Full Amps", 14, "Amps/Ammerlin", "full amps", "crunch,ammerlin,high-gain,highgain")
        .layout ("amps/Ammerlin.xml").parameters ("amps/Ammerlin.xml"),
    amp ("Oskerin", "OskerinProcessor").menu ("Full Amps", 15, "Amps/Oskerin", "full amps", "crunch,clean")
        .layout ("amps/Oskerin.xml").parameters ("amps/Oskerin.xml"),
    amp ("Kettrix", "KettrixProcessor").menu ("Full Amps", 5, "Amps/kettrixIcon", "full amps", "high-gain,highgain")
        .layout ("amps/Kettrix.xml").parameters ("amps/Kettrix.xml"),
    amp ("QuenlowHaldrun", "QuenlowProcessor").name ("Quenlow Haldrun")
        .menu ("Full Amps", 10, "Amps/quenlowIcon", "full amps", "crunch,quenlow,haldrun,custom").menuId ("Quenlow Haldrun")
        .layout ("amps/QUENLOW.xml").parameters ("amps/Quenlow.xml"),
    amp ("Dravok", "DravokProcessor")
        .menu ("Full Amps", 6, "Amps/dravokicon", "full amps", "high-gain,highgain,dravok")
        .layout ("amps/DRAVOK.xml").parameters ("amps/Dravok.xml"),
    amp ("Tarquess", "TarquessProcessor").menu ("Full Amps", 16, "Amps/Tarquess", "full amps", "crunch,clean")
        .layout ("amps/TARQUESS.xml").parameters ("amps/Tarquess.xml"),
    amp ("Pindlewick", "PindlewickProcessor")
        .menu ("Full Amps", 17, "Amps/pindlewickicon", "full amps", "crunch,clean")
        .layout ("amps/PINDLEWICK.xml").parameters ("amps/Pindlewick.xml"),
    amp ("Sybrand", "SybrandProcessor")
        .menu ("Full Amps", 8, "Amps/sybrandicon", "full amps", "high-gain,highgain,custom,sybrand")
        .layout ("amps/SYBRAND.xml").parameters ("amps/Sybrand.xml"),
    amp ("Yolvek", "YolvekProcessor")
        .menu ("Full Amps", 9, "Amps/yolvekicon", "full amps", "high-gain,highgain,yolvek")
        .layout ("amps/Yolvek.xml").parameters ("amps/Yolvek.xml"),
    amp ("Brindor", "BrindorProcessor")
        .menu ("Full Amps", 18, "Amps/brindoricon", "full amps", "high-gain,highgain,metal,brindor")
        .layout ("amps/Brindor.xml").parameters ("amps/Brindor.xml"),
    capture ("Mirabold", "SnapshotProcessor").menu ("Captures", 1, "playericon", "captures", "snapshots,mirabold,dsp")
        .layout ("amps/Mirabold.xml"),
    amp ("Vaylith", "VaylithProcessor").menu ("Full Amps", 3, "vaylithicon", "full amps", "high-gain,highgain,torbek+")
        .layout ("amps/VaylithGUI.xml").parameters ("amps/Vaylith.xml"),
    amp ("Zentor", "ZentorProcessor").menu ("Full Amps", 2, "zentoricon", "full amps", "high-gain,highgain,midgain")
        .layout ("amps/ZentorGUI.xml").parameters ("amps/Zentor.xml"),
    capture ("Wembrin", "DoravoExtraProcessor")
        .menu ("Doravo 2 +", 2, "Doravo2/WembrinIcon", "", "doravo2+,doravo2 +,wembrin,crunch")
        .layout ("amps/Wembrin.xml"),
    capture ("Cadrow", "DoravoExtraProcessor")
        .menu ("Doravo 2 +", 3, "Doravo2/CadrowIcon", "", "doravo2+,doravo2 +,cadrow,highgain,high-gain,high gain")
        .layout ("amps/Cadrow.xml"),
    capture ("Imbrel", "DoravoExtraProcessor")
        .menu ("Doravo 2 +", 4, "Doravo2/ImbrelIcon", "", "doravo2+,doravo2 +,imbrel,crunch")
        .layout ("amps/Imbrel.xml"),
    capture ("Prosk", "DoravoExtraProcessor")
        .menu ("Doravo 2 +", 1, "Doravo2/ProskIcon", "", "doravo2+,doravo2 +,prosk,crunch")
        .layout ("amps/Prosk.xml"),
    capture ("Faldric", "DoravoExtraProcessor")
        .menu ("Doravo 2 +", 5, "Doravo2/FaldricIcon", "", "doravo2+,doravo2 +,faldric,crunch")
        .layout ("amps/Faldric.xml"),
    collectionAmp ("Marrowby").menu ("Doravo 2", 0, "Doravo2/iconMarrowby", "", "marrowby,marrowby").genres ("clean")
        .layout ("collection/amps/Marrowby.xml"),
    collectionAmp ("Pellsworth")
        .menu ("Doravo 2", 0, "Doravo2/iconPellsworth", "", "pellsworth,pellsworth").genres ("clean,crunch")
        .layout ("collection/amps/Pellsworth.xml"),
    collectionAmp ("Thoranby").menu ("Doravo 2", 0, "Doravo2/iconThoranby", "", "thoranby,thoranby").genres ("crunch")
        .layout ("collection/amps/Thoranby.xml"),
    collectionAmp ("Sannick")
        .menu ("Doravo 2", 0, "Doravo2/iconSannick", "", "sannick,sannick").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Sannick.xml"),
    collectionAmp ("Coskin")
        .menu ("Doravo 2", 0, "Doravo2/icon Coskin", "", "coskin,coskin").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Coskin.xml"),
    collectionAmp ("Harrowmel")
        .menu ("Doravo 2", 0, "Doravo2/iconHarrowmel", "", "harrowmel,harrowmel").genres ("crunch")
        .layout ("collection/amps/Harrowmel.xml"),
    collectionAmp ("Baskerel")
        .menu ("Doravo 2", 0, "Doravo2/iconBaskerel", "", "baskerel,baskerel").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Baskerel.xml"),
    collectionAmp ("Wrenfold")
        .menu ("Doravo 2", 0, "Doravo2/iconWrenfold", "", "wrenfold,wrenfold").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Wrenfold.xml"),
    collectionAmp ("Irrimoth")
        .menu ("Doravo 2", 0, "Doravo2/iconIrrimoth", "", "irrimoth,irrimoth").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Irrimoth.xml"),
    collectionAmp ("Mantovel")
        .menu ("Doravo 2", 0, "Doravo2/iconMantovel", "", "mantovel,mantovel").genres ("clean,crunch")
        .layout ("collection/amps/Mantovel.xml"),
    collectionAmp ("Ostrand")
        .menu ("Doravo 2", 0, "Doravo2/iconOstrand", "", "ostrand,ostrand").genres ("clean,crunch")
        .layout ("collection/amps/Ostrand.xml"),
    collectionAmp ("Lusarn").menu ("Doravo 2", 0, "Doravo2/iconLusarn", "", "lusarn,lusarn").genres ("clean,crunch")
        .layout ("collection/amps/Lusarn.xml"),
    collectionAmp ("Jostrel")
        .menu ("Doravo 2", 0, "Doravo2/iconJostrel", "", "jostrel,jostrel").genres ("clean,crunch")
        .layout ("collection/amps/Jostrel.xml"),
    collectionAmp ("Olvester")
        .menu ("Doravo 2", 0, "Doravo2/iconOlvester", "", "olvester,olvester").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Olvester.xml"),
    collectionAmp ("Selvor").menu ("Doravo 2", 0, "Doravo2/iconSelvor", "", "selvor,selvor").genres ("clean,crunch")
        .layout ("collection/amps/Selvor.xml"),
    collectionAmp ("Mellorin")
        .menu ("Doravo 2", 0, "Doravo2/iconMellorin", "", "mellorin,mellorin").genres ("clean,crunch")
        .layout ("collection/amps/Mellorin.xml"),
    collectionAmp ("Strevin")
        .menu ("Doravo 2", 0, "Doravo2/iconStrevin", "", "strevin,strevin").genres ("clean,crunch")
        .layout ("collection/amps/Strevin.xml"),
    collectionAmp ("Cavering")
        .menu ("Doravo 2", 0, "Doravo2/iconCavering", "", "cavering,cavering").genres ("clean,crunch,high-gain,high gain,highgain")
        .layout ("collection/amps/Cavering.xml"),
    collectionAmp ("Rundell")
        .menu ("Doravo 2", 0, "Doravo2/iconRundell", "", "rundell,rundell").genres ("clean,crunch")
        .layout ("collection/amps/Rundell.xml"),
    collectionAmp ("Ambrith")
        .menu ("Doravo 2", 0, "Doravo2/iconAmbrith", "", "ambrith,ambrith").genres ("clean,crunch")
        .layout ("collection/amps/Ambrith.xml"),
    collectionAmp ("Saffel Clean")
        .menu ("Doravo 2", 0, "Doravo2/iconSaffel Clean", "", "saffel clean,saffelclean").genres ("clean,crunch")
        .layout ("collection/amps/Saffel Clean.xml"),
    collectionAmp ("Wistral")
        .menu ("Doravo 2", 0, "Doravo2/iconWistral", "", "wistral,wistral").genres ("clean,crunch")
        .layout ("collection/amps/Wistral.xml"),
    collectionAmp ("Blenvor")
        .menu ("Doravo 2", 0, "Doravo2/iconBlenvor", "", "blenvor,blenvor").genres ("clean,crunch")
        .layout ("collection/amps/Blenvor.xml"),
    collectionAmp ("Tembric")
        .menu ("Doravo 2", 0, "Doravo2/iconTembric", "", "tembric,tembric").genres ("clean,crunch")
        .layout ("collection/amps/Tembric.xml"),
    collectionAmp ("Pellrow")
        .menu ("Doravo 2", 0, "Doravo2/iconPellrow", "", "pellrow,pellrow").genres ("clean,crunch")
        .layout ("collection/amps/Pellrow.xml"),
    collectionAmp ("Brosmere")
        .menu ("Doravo 2", 0, "Doravo2/iconBrosmere", "", "brosmere,brosmere").genres ("clean,crunch")
        .layout ("collection/amps/Brosmere.xml"),
    collectionAmp ("Brevvan")
        .menu ("Doravo 2", 0, "Doravo2/iconBrevvan", "", "brevvan,brevvan").genres ("clean,crunch,high-gain,high gain,highgain")
        .layout ("collection/amps/Brevvan.xml"),
    collectionAmp ("Kittamar")
        .menu ("Doravo 2", 0, "Doravo2/iconKittamar", "", "kittamar,kittamar").genres ("clean,crunch")
        .layout ("collection/amps/Kittamar.xml"),
    collectionAmp ("Wilbrack")
        .menu ("Doravo 2", 0, "Doravo2/iconWilbrack", "", "wilbrack,wilbrack").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Wilbrack.xml"),
    collectionAmp ("Drummock").menu ("Doravo 2", 0, "Doravo2/iconDrummock", "", "drummock,drummock").genres ("crunch")
        .layout ("collection/amps/Drummock.xml"),
    collectionAmp ("Corvallen")
        .menu ("Doravo 2", 0, "Doravo2/iconCorvallen", "", "corvallen,corvallen").genres ("crunch")
        .layout ("collection/amps/Corvallen.xml"),
    collectionAmp ("Mellorin Drive")
        .menu ("Doravo 2", 0, "Doravo2/iconMellorin Drive", "", "mellorin drive,mellorindrive").genres ("crunch")
        .layout ("collection/amps/Mellorin Drive.xml"),
    collectionAmp ("Quembly")
        .menu ("Doravo 2", 0, "Doravo2/iconQuembly", "", "quembly,quembly").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Quembly.xml"),
    collectionAmp ("Vondral").menu ("Doravo 2", 0, "Doravo2/iconVondral", "", "vondral,vondral").genres ("crunch")
        .layout ("collection/amps/Vondral.xml"),
    collectionAmp ("Saffel Drive")
        .menu ("Doravo 2", 0, "Doravo2/iconSaffel Drive", "", "saffel drive,saffeldrive").genres ("crunch")
        .layout ("collection/amps/Saffel Drive.xml"),
    collectionAmp ("Trasker")
        .menu ("Doravo 2", 0, "Doravo2/iconTrasker", "", "trasker,trasker").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Trasker.xml"),
    collectionAmp ("Sturrow")
        .menu ("Doravo 2", 0, "Doravo2/iconSturrow", "", "sturrow,sturrow").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Sturrow.xml"),
    collectionAmp ("Alvastin")
        .menu ("Doravo 2", 0, "Doravo2/iconAlvastin", "", "alvastin,alvastin").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Alvastin.xml"),
    collectionAmp ("Kalbrun")
        .menu ("Doravo 2", 0, "Doravo2/iconKalbrun", "", "kalbrun,kalbrun").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Kalbrun.xml"),
    collectionAmp ("Yornwell")
        .menu ("Doravo 2", 0, "Doravo2/iconYornwell", "", "yornwell,yornwell").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Yornwell.xml"),
    collectionAmp ("Quillet")
        .menu ("Doravo 2", 0, "Doravo2/iconQuillet", "", "quillet,quillet").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Quillet.xml"),
    collectionAmp ("Gudrim")
        .menu ("Doravo 2", 0, "Doravo2/iconGudrim", "", "gudrim,gudrim").genres ("custom,highgain,high gain,high-gain")
        .layout ("collection/amps/Gudrim.xml"),
    collectionAmp ("Pradis")
        .menu ("Doravo 2", 0, "Doravo2/iconPradis", "", "pradis,pradis").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Pradis.xml"),
    collectionAmp ("Fostrum").menu ("Doravo 2", 0, "Doravo2/iconFostrum", "", "fostrum,fostrum").genres ("crunch")
        .layout ("collection/amps/Fostrum.xml"),
    collectionAmp ("Ondrick")
        .menu ("Doravo 2", 0, "Doravo2/iconOndrick", "", "ondrick,ondrick").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Ondrick.xml"),
    collectionAmp ("Cradwick")
        .menu ("Doravo 2", 0, "Doravo2/iconCradwick", "", "cradwick,cradwick").genres ("highgain,high gain,high-gain")
        .layout ("collection/amps/Cradwick.xml"),
    collectionAmp ("Norvast").menu ("Doravo 2 Bass", 0, "Doravo2/iconNorvast", "", "norvast,norvastbass")
        .layout ("collection/amps/Norvast.xml"),
    collectionAmp ("Ilvernis").menu ("Doravo 2 Bass", 0, "Doravo2/iconIlvernis", "", "ilvernis,ilvernisbass")
        .layout ("collection/amps/Ilvernis.xml"),
    collectionAmp ("Kelvast").menu ("Doravo 2 Bass", 0, "Doravo2/iconKelvast", "", "kelvast,kelvastbass")
        .layout ("collection/amps/Kelvast.xml"),
    collectionAmp ("Gorrabel").menu ("Doravo 2 Bass", 0, "Doravo2/iconGorrabel", "", "gorrabel,gorrabelbass")
        .layout ("collection/amps/Gorrabel.xml"),
    collectionAmp ("Haskith").menu ("Doravo 2 Bass", 0, "Doravo2/iconHaskith", "", "haskith,haskithbass")
        .layout ("collection/amps/Haskith.xml"),
    collectionPedal ("Fentrim").menu ("Doravo 2", 0, "Doravo2/iconFentrim", "", "fentrim").genres ("overdrive")
        .layout ("collection/pedals/Fentrim.xml"),
    collectionPedal ("Kobrin").menu ("Doravo 2", 0, "Doravo2/iconKobrin", "", "kobrin").genres ("distortion")
        .layout ("collection/pedals/Kobrin.xml"),
    collectionPedal ("Ratchel")
        .menu ("Doravo 2", 0, "Doravo2/iconRatchel", "", "ratchel").genres ("distortion,heavy metal,heavy,metal")
        .layout ("collection/pedals/Ratchel.xml"),
    collectionPedal ("Mirvis").menu ("Doravo 2", 0, "Doravo2/iconMirvis", "", "mirvis").genres ("overdrive")
        .layout ("collection/pedals/Mirvis.xml"),
    collectionPedal ("Quasset").menu ("Doravo 2", 0, "Doravo2/iconQuasset", "", "quasset").genres ("overdrive")
        .layout ("collection/pedals/Quasset.xml"),
    collectionPedal ("Volpin").menu ("Doravo 2", 0, "Doravo2/iconVolpin", "", "volpin").genres ("distortion,metal")
        .layout ("collection/pedals/Volpin.xml"),
    collectionPedal ("Orrant").menu ("Doravo 2", 0, "Doravo2/iconOrrant", "", "orrant").genres ("overdrive")
        .layout ("collection/pedals/Orrant.xml"),
    collectionPedal ("Lathom").menu ("Doravo 2", 0, "Doravo2/iconLathom", "", "lathom").genres ("overdrive")
        .layout ("collection/pedals/Lathom.xml"),
    collectionPedal ("Spurnel").menu ("Doravo 2", 0, "Doravo2/iconSpurnel", "", "spurnel").genres ("distortion")
        .layout ("collection/pedals/Spurnel.xml"),
    collectionPedal ("Hobbet").menu ("Doravo 2", 0, "Doravo2/iconHobbet", "", "hobbet").genres ("overdrive,drive")
        .layout ("collection/pedals/Hobbet.xml"),
};
// clang-format on

constexpr int rowCount = (int) (sizeof (rows) / sizeof (rows[0]));
} // namespace

namespace GearRegistry
{
// begin and end give the table as a pointer range, so callers can iterate every model in table
// order. The table has static storage, so the pointers never dangle.
const GearModel* begin() noexcept
{
    return rows;
}

const GearModel* end() noexcept
{
    return rows + rowCount;
}

// The row count, computed from the array size at compile time.
int size() noexcept
{
    return rowCount;
}

// A linear scan, exact and case-sensitive on modelId, in which the first matching row wins. The
// result points into the table and is never owned by the caller.
const GearModel* find (const juce::String& modelId) noexcept
{
    for (const auto& row : rows)
        if (modelId == row.modelId)
            return &row;
    return nullptr;
}

// Tries three spellings in turn, each narrower in what it accepts. "_Torbek" matches directly.
// "Tremolo Vossel" misses the first two tries and finds the effect "TremoloVossel" once spaces are
// removed. "NAM Player" compacts to "NAMPlayer" but is refused, because that row is a player.
const GearModel* resolve (const juce::String& factoryId) noexcept
{
    if (const auto* row = find (factoryId))
        return row;

    // Underscores are read as spaces, and only collection rows are accepted. "Saffel_Clean" gives
    // the collection amp "Saffel Clean", while an underscore form of any other kind is refused
    // here.
    if (const auto* row = find (factoryId.replaceCharacter ('_', ' '));
        row != nullptr && row->kind == GearKind::collection)
        return row;

    // Removing spaces turns "Ossiter X" into "OssiterX". An id made only of spaces becomes empty
    // and is refused without a search.
    const auto compact = factoryId.removeCharacters (" ");
    if (compact.isEmpty())
        return nullptr;
    // Rows of other kinds, such as loaders, players and collections, are not returned by this
    // step.
    if (const auto* row = find (compact))
        if (row->kind == GearKind::amp || row->kind == GearKind::effect || row->kind == GearKind::capture)
            return row;
    return nullptr;
}

// Several models may share a class: "DrivePedal" yields seven rows and "DoravoExtraProcessor"
// five, in table order. An unknown class gives an empty array.
juce::Array<const GearModel*> findByClass (const juce::String& className)
{
    juce::Array<const GearModel*> found;
    for (const auto& row : rows)
        if (className == row.className)
            found.add (&row);
    return found;
}

// Takes exact ids only, without resolve's other spellings. An unknown id gives an empty string.
juce::String classNameOf (const juce::String& modelId)
{
    const auto* row = find (modelId);
    return row != nullptr ? juce::String (row->className) : juce::String();
}

// Rows come in table order; a kind that no row has gives an empty array.
juce::Array<const GearModel*> ofKind (GearKind kind)
{
    juce::Array<const GearModel*> found;
    for (const auto& row : rows)
        if (row.kind == kind)
            found.add (&row);
    return found;
}

// Makes the same selection as ofKind, but gives ids instead of pointers.
juce::StringArray idsOfKind (GearKind kind)
{
    juce::StringArray ids;
    for (const auto& row : rows)
        if (row.kind == kind)
            ids.add (row.modelId);
    return ids;
}

// An empty path is refused first, because rows without a layout hold an empty string and would
// otherwise match it.
const GearModel* findByLayout (const juce::String& layoutPath) noexcept
{
    if (layoutPath.isEmpty())
        return nullptr;
    // The first row with that layout wins.
    for (const auto& row : rows)
        if (layoutPath == row.layout)
            return &row;
    return nullptr;
}

// Empty both for an unknown id and for a row without a layout, such as "IRLoader".
juce::String layoutOf (const juce::String& modelId)
{
    const auto* row = find (modelId);
    return row != nullptr ? juce::String (row->layout) : juce::String();
}

// Maps a slot name to its slot-row bit: either "amp" exactly, or a word followed by exactly one
// digit. "pedal3" gives SlotRows::pedal and "fx1" gives SlotRows::rack, while "fx12", "cab" and
// "pedalA" give 0.
unsigned slotRowOf (const juce::String& slotName) noexcept
{
    if (slotName == "amp")
        return SlotRows::amp;
    // Only these three words take a number; "amp" is handled on its own above.
    const std::pair<const char*, unsigned> numbered[] = { { "pedal", SlotRows::pedal },
                                                          { "fx", SlotRows::rack },
                                                          { "cab", SlotRows::cab } };
    // The length check allows exactly one character after the word, and that character must be a
    // digit.
    for (const auto& [word, slotRow] : numbered)
        if (slotName.length() == (int) std::strlen (word) + 1 && slotName.startsWith (word)
            && juce::CharacterFunctions::isDigit (slotName.getLastCharacter()))
            return slotRow;
    return 0;
}

// An id that resolve does not know fits any slot, so unknown gear is never refused here. A known
// model decides through fits, which gets 0 for an unrecognised slot name.
bool fitsSlot (const juce::String& factoryId, const juce::String& slotName) noexcept
{
    const auto* model = resolve (factoryId);
    return model == nullptr || model->fits (slotRowOf (slotName));
}
} // namespace GearRegistry
