#include "base/GearRegistry.h"

namespace
{
// A row under construction: a builder below fills what every model of its sort shares (kind, slot
// rows, panel, documents keyed by the model id, gear menu list), the calls after it the rest.
struct Row
{
    GearModel model;

    // Defined before the calls that use them: clang evaluates the table before it would define
    // a member template that comes later in the class.
    template <typename Field, typename Value>
    constexpr Row with (Field GearModel::*field, Value value) const
    {
        auto row = *this;
        row.model.*field = value;
        return row;
    }
    constexpr Row withMenu (const char* GearMenuEntry::*field, const char* value) const
    {
        auto row = *this;
        row.model.menu.*field = value;
        return row;
    }

    constexpr Row name (const char* displayName) const { return with (&GearModel::displayName, displayName); }
    constexpr Row oversampled() const { return with (&GearModel::oversampled, true); }
    constexpr Row tempoSynced() const { return with (&GearModel::tempoSynced, true); }
    constexpr Row title (const char* panelTitle) const { return with (&GearModel::panelTitle, panelTitle); }

    // The gear menu row: its group (none in the pedal and rack lists), position in the group,
    // icon, category word and search tags.
    constexpr Row menu (const char* group, int position, const char* icon, const char* category, const char* tags) const
    {
        auto row = *this;
        row.model.menu = { model.menu.list, group, position, nullptr, nullptr, icon, category, tags, "" };
        return row;
    }
    constexpr Row menu (int position, const char* icon, const char* category, const char* tags) const
    {
        return menu ("", position, icon, category, tags);
    }
    constexpr Row menuName (const char* text) const { return withMenu (&GearMenuEntry::name, text); }
    constexpr Row menuId (const char* gearId) const { return withMenu (&GearMenuEntry::gearId, gearId); }
    constexpr Row genres (const char* words) const { return withMenu (&GearMenuEntry::genres, words); }

    constexpr operator GearModel() const { return model; }
};

// A model whose display name is its id; layout and parameter document keys are the id or "".
constexpr Row row (const char* id, const char* className, GearKind kind, unsigned slots, PanelFormat panel,
                   bool hasLayout, const char* parameters, GearMenuList list)
{
    GearModel model {};
    model.modelId = model.displayName = id;
    model.className = className;
    model.kind = kind;
    model.slots = slots;
    model.panel = panel;
    model.layout = hasLayout ? id : "";
    model.parameters = parameters;
    model.menu = { list, "", 0, nullptr, nullptr, "", "", "", "" };
    return { model };
}

constexpr unsigned pedalOrRack = SlotRows::pedal | SlotRows::rack;

// An effect offered in the pedal list, drawn on a pedal panel.
constexpr Row pedal (const char* id, const char* className)
{
    return row (id, className, GearKind::effect, pedalOrRack, PanelFormat::pedal, true, id, GearMenuList::pedals);
}

// An effect offered in the rack list, drawn on a rack panel.
constexpr Row rack (const char* id, const char* className)
{
    return row (id, className, GearKind::effect, pedalOrRack, PanelFormat::rack, true, id, GearMenuList::rack);
}

constexpr Row amp (const char* id, const char* className)
{
    return row (id, className, GearKind::amp, SlotRows::amp, PanelFormat::amp, true, id, GearMenuList::amps);
}

// The capture player and the capture amps: their own parameters, a built-in layout.
constexpr Row capture (const char* id, const char* className)
{
    return row (id, className, GearKind::capture, SlotRows::amp, PanelFormat::amp, true, "", GearMenuList::amps);
}

constexpr Row neuralPlayer (const char* id, const char* className)
{
    return row (id, className, GearKind::player, SlotRows::amp, PanelFormat::amp, true, "", GearMenuList::amps);
}

// Cabinet-slot gear: its own parameters and panel, in no gear menu.
constexpr Row loader (const char* id, const char* className)
{
    return row (id, className, GearKind::loader, SlotRows::cab, PanelFormat::cab, false, "", GearMenuList::none);
}

// Collection models: the one collection class, the shared "Collection" parameter document.
constexpr Row collectionAmp (const char* name)
{
    return row (name, "PalomberProcessor", GearKind::collection, SlotRows::amp, PanelFormat::amp, true, "Collection",
                GearMenuList::amps);
}

constexpr Row collectionPedal (const char* name)
{
    return row (name, "PalomberProcessor", GearKind::collection, pedalOrRack, PanelFormat::pedal, true, "Collection",
                GearMenuList::pedals);
}

// One row per model: built-in ids first (their order is the factory's), then the collection in
// list order.
// Kept from the formatter, which would give every call of a row a line of its own.
// clang-format off
constexpr GearModel rows[] = {
    loader ("IRLoader", "IRLoaderProcessor").name ("IR Loader"),
    loader ("CabLoader", "CabLoaderProcessor").name ("Cab Loader"),
    neuralPlayer ("NAMPlayer", "NAMPlayerProcessor").name ("NAM Player")
        .menu ("Captures", 2, "namicon", "captures", "neural amp modeler,namplayer,convnet,wavenet"),
    amp ("_Torbek", "TorbekPlusProcessor").name ("Torbek+")
        .menu ("Full Amps", 4, "Amps/torbekicon", "full amps", "high-gain,highgain,torbek+"),
    pedal ("Ossiter", "DrivePedal").oversampled().menu (7, "Pedals/Ossiter", "overdrive", "ossiter,boost"),
    pedal ("OssiterX", "DrivePedal").name ("Ossiter X").oversampled()
        .menu (8, "Pedals/Ossiter", "overdrive", "ossiterx,modded,boost"),
    pedal ("Yallower", "DrivePedal").oversampled().menu (9, "Pedals/Yallower", "overdrive", "boost"),
    pedal ("Plevin", "PlevinProcessor").menu (10, "Pedals/Plevin", "compressor", "dynamics,plevin"),
    pedal ("TremoloVossel", "TremoloProcessor").name ("Tremolo Vossel")
        .menu (11, "Pedals/Tremolo", "modulation", "tremolo,vossel").menuId ("Tremolo Vossel"),
    pedal ("ChorusMurrin", "ChorusProcessor").name ("Chorus Murrin")
        .menu (12, "Pedals/Chorus", "modulation", "chorus,murrin").menuId ("Chorus Murrin"),
    pedal ("Wah", "WahProcessor").menu (13, "Pedals/Wah", "modulation", "wah,funk"),
    pedal ("Brossel", "PedalEQProcessor").menu (14, "Pedals/brossel", "eq", "graphiceq,geq,booster"),
    pedal ("Dorrit", "HarnetPedalProcessor").oversampled()
        .menu (15, "Pedals/dorrit", "dorrit", "overdrive,preamp,drivepacka,drive pack a"),
    pedal ("Quorrel", "LumbardProcessor").oversampled()
        .menu (16, "Pedals/quorrel", "", "overdrive,quorrel,booster,drivepacka,drive pack a"),
    pedal ("Gaddle", "DrivePedal").oversampled()
        .menu (17, "Pedals/gaddle", "fuzz", "sludge,stoner,gaddle,drivepacka,drive pack a"),
    pedal ("SpindrelTS", "SpindrelProcessorTS").name ("Spindrel (TS)").tempoSynced().title ("Spindrel")
        .menu (6, "Pedals/Spindrel", "delay", "spindrel"),
    pedal ("Spindrel", "SpindrelProcessor").menu (5, "Pedals/Spindrel", "delay", "spindrel"),
    pedal ("Hoxley", "HoxleyProcessor")
        .menu (18, "Pedals/pedalpack/hoxley", "hoxley", "compressor,mirrel pack,mirrelpack"),
    pedal ("Berrimac", "BerrimacProcessor")
        .menu (20, "Pedals/pedalpack/berrimac", "berrimac", "wah,autowah,envelope,mirrel pack,mirrelpack"),
    pedal ("TheGate", "TheGateProcessor").name ("The Gate")
        .menu (21, "Pedals/pedalpack/thegate", "the gate", "thegate,gate,mirrel pack,mirrelpack").menuName ("TheGate"),
    pedal ("Dunmarrow", "DunmarrowProcessor")
        .menu (19, "Pedals/pedalpack/dunmarrow", "dunmarrow", "octave,analog,fuzz,octavedown,octave down,ringer,mirrel pack,mirrelpack"),
    pedal ("Tumbrel", "VelkProcessor")
        .menu (22, "Pedals/pedalpack/tumbrel", "tumbrel", "delay,envelope,mirrel pack,mirrelpack"),
    pedal ("ScorrinDrive", "DrivePedal").name ("Scorrin Drive").oversampled()
        .menu (23, "Pedals/pedalpackb/scorrindrive", "boost", "drive,scorrin,drivepackb,drive pack b"),
    pedal ("Plaskett", "DrivePedal").oversampled()
        .menu (24, "Pedals/pedalpackb/plaskett", "boost", "grind,drivepackb,drive pack b"),
    pedal ("Gimbral1", "DrivePedal").name ("GIMBRAL-1").oversampled()
        .menu (25, "Pedals/pedalpackb/gimbral1", "boost", "drive,drivepackb,drive pack b"),
    pedal ("TollickDistortion", "TollickProcessor").name ("Tollick Distortion").oversampled().title ("Tollick")
        .menu (1, "tollickicon", "overdrive", "distortion,tollick"),
    pedal ("BRUMHALDistortion", "BrumhalDistortionProcessor").name ("BRUMHAL Distortion").oversampled().title ("BRUMHAL DIST")
        .menu (4, "brumhaldist", "brumhal pedal pack", "overdrive,distortion,brumhaldistortion").menuName ("BRUMHAL DIST"),
    pedal ("BRUMHALOverdrive", "BrumhalOverdriveProcessor").name ("BRUMHAL Overdrive").oversampled().title ("BRUMHAL OD")
        .menu (3, "brumhalod", "brumhal pedal pack", "overdrive,distortion,brumhaldistortion").menuName ("BRUMHAL OD"),
    pedal ("BRUMHALBoost", "BrumhalBoostProcessor").name ("BRUMHAL Boost").oversampled()
        .menu (2, "brumhalboost", "brumhal pedal pack", "overdrive,distortion,brumhaldistortion"),
    rack ("Z-IV", "GEQProcessor").menu (1, "FX/Geq", "eq", "10band,z-iv,equaliser,equalizer,graphic"),
    rack ("Chorus", "RackChorusProcessor").menu (6, "FX/Chorusfx", "modulation", "chorus"),
    rack ("Compressor", "RackCompressorProcessor").name ("VAD Comp")
        .menu (3, "FX/VAD", "compressor", "dynamics,gain,black"),
    rack ("CompressorRed", "RedRackCompressorProcessor").name ("ZIR Comp")
        .menu (4, "FX/ZIR", "compressor", "dynamics,gain,red"),
    rack ("KVVerb", "KVVerbProcessor").name ("KV-Verb").menu (5, "FX/Verb", "reverb", "echo"),
    rack ("Evrand", "EvrandProcessor").menu (2, "FX/Evrand", "eq", "parametric,gain,equaliser,equalizer"),
    rack ("Delay", "RackDelayProcessor").menu (7, "FX/Delay", "modulation", "delay,echo"),
    rack ("DelayTS", "RackDelayProcessorTS").name ("Delay (TS)").tempoSynced().title ("Delay")
        .menu (8, "FX/Delay", "modulation", "delay,temposync,echo"),
    amp ("Carvash", "CarvashProcessor")
        .menu ("Full Amps", 1, "carvashicon", "full amps", "high-gain,highgain,midgain,carvash"),
    amp ("Rudoda", "FasmirProcessor")
        .menu ("Full Amps", 7, "Amps/rudodaIcon", "full amps", "high-gain,highgain,rudoda"),
    amp ("Grallow", "GrallowProcessor")
        .menu ("Full Amps", 11, "Amps/Grallow", "full amps", "high-gain,highgain,high,gain,grallow,classic series,classicseries"),
    amp ("Thrennic", "ThrennicProcessor")
        .menu ("Full Amps", 12, "Amps/Thrennic", "full amps", "high-gain,highgain,high,gain,thrennic,classic series,classicseries"),
    amp ("Seltharn", "SeltharnProcessor")
        .menu ("Full Amps", 13, "Amps/Seltharn", "full amps", "crunch,seltharn,classic series,classicseries"),
    amp ("Ammerlin", "AmmerlinProcessor")
        .menu ("Full Amps", 14, "Amps/Ammerlin", "full amps", "crunch,ammerlin,high-gain,highgain"),
    amp ("Oskerin", "OskerinProcessor").menu ("Full Amps", 15, "Amps/Oskerin", "full amps", "crunch,clean"),
    amp ("Kettrix", "KettrixProcessor").menu ("Full Amps", 5, "Amps/kettrixIcon", "full amps", "high-gain,highgain"),
    amp ("QuenlowHaldrun", "QuenlowProcessor").name ("Quenlow Haldrun")
        .menu ("Full Amps", 10, "Amps/quenlowIcon", "full amps", "crunch,quenlow,haldrun,custom").menuId ("Quenlow Haldrun"),
    amp ("Dravok", "DravokProcessor")
        .menu ("Full Amps", 6, "Amps/dravokicon", "full amps", "high-gain,highgain,dravok"),
    amp ("Tarquess", "TarquessProcessor").menu ("Full Amps", 16, "Amps/Tarquess", "full amps", "crunch,clean"),
    amp ("Pindlewick", "PindlewickProcessor")
        .menu ("Full Amps", 17, "Amps/pindlewickicon", "full amps", "crunch,clean"),
    amp ("Sybrand", "SybrandProcessor")
        .menu ("Full Amps", 8, "Amps/sybrandicon", "full amps", "high-gain,highgain,custom,sybrand"),
    amp ("Yolvek", "YolvekProcessor")
        .menu ("Full Amps", 9, "Amps/yolvekicon", "full amps", "high-gain,highgain,yolvek"),
    amp ("Brindor", "BrindorProcessor")
        .menu ("Full Amps", 18, "Amps/brindoricon", "full amps", "high-gain,highgain,metal,brindor"),
    capture ("Mirabold", "SnapshotProcessor").menu ("Captures", 1, "playericon", "captures", "snapshots,mirabold,dsp"),
    amp ("Vaylith", "VaylithProcessor").menu ("Full Amps", 3, "vaylithicon", "full amps", "high-gain,highgain,torbek+"),
    amp ("Zentor", "ZentorProcessor").menu ("Full Amps", 2, "zentoricon", "full amps", "high-gain,highgain,midgain"),
    capture ("Wembrin", "DoravoExtraProcessor")
        .menu ("Doravo 2 +", 2, "Doravo2/WembrinIcon", "", "doravo2+,doravo2 +,wembrin,crunch"),
    capture ("Cadrow", "DoravoExtraProcessor")
        .menu ("Doravo 2 +", 3, "Doravo2/CadrowIcon", "", "doravo2+,doravo2 +,cadrow,highgain,high-gain,high gain"),
    capture ("Imbrel", "DoravoExtraProcessor")
        .menu ("Doravo 2 +", 4, "Doravo2/ImbrelIcon", "", "doravo2+,doravo2 +,imbrel,crunch"),
    capture ("Prosk", "DoravoExtraProcessor")
        .menu ("Doravo 2 +", 1, "Doravo2/ProskIcon", "", "doravo2+,doravo2 +,prosk,crunch"),
    capture ("Faldric", "DoravoExtraProcessor")
        .menu ("Doravo 2 +", 5, "Doravo2/FaldricIcon", "", "doravo2+,doravo2 +,faldric,crunch"),
    collectionAmp ("Marrowby").menu ("Doravo 2", 0, "Doravo2/iconMarrowby", "", "marrowby,marrowby").genres ("clean"),
    collectionAmp ("Pellsworth")
        .menu ("Doravo 2", 0, "Doravo2/iconPellsworth", "", "pellsworth,pellsworth").genres ("clean,crunch"),
    collectionAmp ("Thoranby").menu ("Doravo 2", 0, "Doravo2/iconThoranby", "", "thoranby,thoranby").genres ("crunch"),
    collectionAmp ("Sannick")
        .menu ("Doravo 2", 0, "Doravo2/iconSannick", "", "sannick,sannick").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Coskin")
        .menu ("Doravo 2", 0, "Doravo2/icon Coskin", "", "coskin,coskin").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Harrowmel")
        .menu ("Doravo 2", 0, "Doravo2/iconHarrowmel", "", "harrowmel,harrowmel").genres ("crunch"),
    collectionAmp ("Baskerel")
        .menu ("Doravo 2", 0, "Doravo2/iconBaskerel", "", "baskerel,baskerel").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Wrenfold")
        .menu ("Doravo 2", 0, "Doravo2/iconWrenfold", "", "wrenfold,wrenfold").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Irrimoth")
        .menu ("Doravo 2", 0, "Doravo2/iconIrrimoth", "", "irrimoth,irrimoth").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Mantovel")
        .menu ("Doravo 2", 0, "Doravo2/iconMantovel", "", "mantovel,mantovel").genres ("clean,crunch"),
    collectionAmp ("Ostrand")
        .menu ("Doravo 2", 0, "Doravo2/iconOstrand", "", "ostrand,ostrand").genres ("clean,crunch"),
    collectionAmp ("Lusarn").menu ("Doravo 2", 0, "Doravo2/iconLusarn", "", "lusarn,lusarn").genres ("clean,crunch"),
    collectionAmp ("Jostrel")
        .menu ("Doravo 2", 0, "Doravo2/iconJostrel", "", "jostrel,jostrel").genres ("clean,crunch"),
    collectionAmp ("Olvester")
        .menu ("Doravo 2", 0, "Doravo2/iconOlvester", "", "olvester,olvester").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Selvor").menu ("Doravo 2", 0, "Doravo2/iconSelvor", "", "selvor,selvor").genres ("clean,crunch"),
    collectionAmp ("Mellorin")
        .menu ("Doravo 2", 0, "Doravo2/iconMellorin", "", "mellorin,mellorin").genres ("clean,crunch"),
    collectionAmp ("Strevin")
        .menu ("Doravo 2", 0, "Doravo2/iconStrevin", "", "strevin,strevin").genres ("clean,crunch"),
    collectionAmp ("Cavering")
        .menu ("Doravo 2", 0, "Doravo2/iconCavering", "", "cavering,cavering").genres ("clean,crunch,high-gain,high gain,highgain"),
    collectionAmp ("Rundell")
        .menu ("Doravo 2", 0, "Doravo2/iconRundell", "", "rundell,rundell").genres ("clean,crunch"),
    collectionAmp ("Ambrith")
        .menu ("Doravo 2", 0, "Doravo2/iconAmbrith", "", "ambrith,ambrith").genres ("clean,crunch"),
    collectionAmp ("Saffel Clean")
        .menu ("Doravo 2", 0, "Doravo2/iconSaffel Clean", "", "saffel clean,saffelclean").genres ("clean,crunch"),
    collectionAmp ("Wistral")
        .menu ("Doravo 2", 0, "Doravo2/iconWistral", "", "wistral,wistral").genres ("clean,crunch"),
    collectionAmp ("Blenvor")
        .menu ("Doravo 2", 0, "Doravo2/iconBlenvor", "", "blenvor,blenvor").genres ("clean,crunch"),
    collectionAmp ("Tembric")
        .menu ("Doravo 2", 0, "Doravo2/iconTembric", "", "tembric,tembric").genres ("clean,crunch"),
    collectionAmp ("Pellrow")
        .menu ("Doravo 2", 0, "Doravo2/iconPellrow", "", "pellrow,pellrow").genres ("clean,crunch"),
    collectionAmp ("Brosmere")
        .menu ("Doravo 2", 0, "Doravo2/iconBrosmere", "", "brosmere,brosmere").genres ("clean,crunch"),
    collectionAmp ("Brevvan")
        .menu ("Doravo 2", 0, "Doravo2/iconBrevvan", "", "brevvan,brevvan").genres ("clean,crunch,high-gain,high gain,highgain"),
    collectionAmp ("Kittamar")
        .menu ("Doravo 2", 0, "Doravo2/iconKittamar", "", "kittamar,kittamar").genres ("clean,crunch"),
    collectionAmp ("Wilbrack")
        .menu ("Doravo 2", 0, "Doravo2/iconWilbrack", "", "wilbrack,wilbrack").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Drummock").menu ("Doravo 2", 0, "Doravo2/iconDrummock", "", "drummock,drummock").genres ("crunch"),
    collectionAmp ("Corvallen")
        .menu ("Doravo 2", 0, "Doravo2/iconCorvallen", "", "corvallen,corvallen").genres ("crunch"),
    collectionAmp ("Mellorin Drive")
        .menu ("Doravo 2", 0, "Doravo2/iconMellorin Drive", "", "mellorin drive,mellorindrive").genres ("crunch"),
    collectionAmp ("Quembly")
        .menu ("Doravo 2", 0, "Doravo2/iconQuembly", "", "quembly,quembly").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Vondral").menu ("Doravo 2", 0, "Doravo2/iconVondral", "", "vondral,vondral").genres ("crunch"),
    collectionAmp ("Saffel Drive")
        .menu ("Doravo 2", 0, "Doravo2/iconSaffel Drive", "", "saffel drive,saffeldrive").genres ("crunch"),
    collectionAmp ("Trasker")
        .menu ("Doravo 2", 0, "Doravo2/iconTrasker", "", "trasker,trasker").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Sturrow")
        .menu ("Doravo 2", 0, "Doravo2/iconSturrow", "", "sturrow,sturrow").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Alvastin")
        .menu ("Doravo 2", 0, "Doravo2/iconAlvastin", "", "alvastin,alvastin").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Kalbrun")
        .menu ("Doravo 2", 0, "Doravo2/iconKalbrun", "", "kalbrun,kalbrun").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Yornwell")
        .menu ("Doravo 2", 0, "Doravo2/iconYornwell", "", "yornwell,yornwell").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Quillet")
        .menu ("Doravo 2", 0, "Doravo2/iconQuillet", "", "quillet,quillet").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Gudrim")
        .menu ("Doravo 2", 0, "Doravo2/iconGudrim", "", "gudrim,gudrim").genres ("custom,highgain,high gain,high-gain"),
    collectionAmp ("Pradis")
        .menu ("Doravo 2", 0, "Doravo2/iconPradis", "", "pradis,pradis").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Fostrum").menu ("Doravo 2", 0, "Doravo2/iconFostrum", "", "fostrum,fostrum").genres ("crunch"),
    collectionAmp ("Ondrick")
        .menu ("Doravo 2", 0, "Doravo2/iconOndrick", "", "ondrick,ondrick").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Cradwick")
        .menu ("Doravo 2", 0, "Doravo2/iconCradwick", "", "cradwick,cradwick").genres ("highgain,high gain,high-gain"),
    collectionAmp ("Norvast").menu ("Doravo 2 Bass", 0, "Doravo2/iconNorvast", "", "norvast,norvastbass"),
    collectionAmp ("Ilvernis").menu ("Doravo 2 Bass", 0, "Doravo2/iconIlvernis", "", "ilvernis,ilvernisbass"),
    collectionAmp ("Kelvast").menu ("Doravo 2 Bass", 0, "Doravo2/iconKelvast", "", "kelvast,kelvastbass"),
    collectionAmp ("Gorrabel").menu ("Doravo 2 Bass", 0, "Doravo2/iconGorrabel", "", "gorrabel,gorrabelbass"),
    collectionAmp ("Haskith").menu ("Doravo 2 Bass", 0, "Doravo2/iconHaskith", "", "haskith,haskithbass"),
    collectionPedal ("Fentrim").menu ("Doravo 2", 0, "Doravo2/iconFentrim", "", "fentrim").genres ("overdrive"),
    collectionPedal ("Kobrin").menu ("Doravo 2", 0, "Doravo2/iconKobrin", "", "kobrin").genres ("distortion"),
    collectionPedal ("Ratchel")
        .menu ("Doravo 2", 0, "Doravo2/iconRatchel", "", "ratchel").genres ("distortion,heavy metal,heavy,metal"),
    collectionPedal ("Mirvis").menu ("Doravo 2", 0, "Doravo2/iconMirvis", "", "mirvis").genres ("overdrive"),
    collectionPedal ("Quasset").menu ("Doravo 2", 0, "Doravo2/iconQuasset", "", "quasset").genres ("overdrive"),
    collectionPedal ("Volpin").menu ("Doravo 2", 0, "Doravo2/iconVolpin", "", "volpin").genres ("distortion,metal"),
    collectionPedal ("Orrant").menu ("Doravo 2", 0, "Doravo2/iconOrrant", "", "orrant").genres ("overdrive"),
    collectionPedal ("Lathom").menu ("Doravo 2", 0, "Doravo2/iconLathom", "", "lathom").genres ("overdrive"),
    collectionPedal ("Spurnel").menu ("Doravo 2", 0, "Doravo2/iconSpurnel", "", "spurnel").genres ("distortion"),
    collectionPedal ("Hobbet").menu ("Doravo 2", 0, "Doravo2/iconHobbet", "", "hobbet").genres ("overdrive,drive"),
};
// clang-format on

constexpr int rowCount = (int) (sizeof (rows) / sizeof (rows[0]));
} // namespace

namespace GearRegistry
{
const GearModel* begin() noexcept
{
    return rows;
}

const GearModel* end() noexcept
{
    return rows + rowCount;
}

int size() noexcept
{
    return rowCount;
}

const GearModel* find (const juce::String& modelId) noexcept
{
    for (const auto& row : rows)
        if (modelId == row.modelId)
            return &row;
    return nullptr;
}

const GearModel* resolve (const juce::String& factoryId) noexcept
{
    if (const auto* row = find (factoryId))
        return row;

    if (const auto* row = find (factoryId.replaceCharacter ('_', ' '));
        row != nullptr && row->kind == GearKind::collection)
        return row;

    const auto compact = factoryId.removeCharacters (" ");
    if (compact.isEmpty())
        return nullptr;
    if (const auto* row = find (compact))
        if (row->kind == GearKind::amp || row->kind == GearKind::effect || row->kind == GearKind::capture)
            return row;
    return nullptr;
}

juce::Array<const GearModel*> findByClass (const juce::String& className)
{
    juce::Array<const GearModel*> found;
    for (const auto& row : rows)
        if (className == row.className)
            found.add (&row);
    return found;
}

juce::String classNameOf (const juce::String& modelId)
{
    const auto* row = find (modelId);
    return row != nullptr ? juce::String (row->className) : juce::String();
}

juce::Array<const GearModel*> ofKind (GearKind kind)
{
    juce::Array<const GearModel*> found;
    for (const auto& row : rows)
        if (row.kind == kind)
            found.add (&row);
    return found;
}

juce::StringArray idsOfKind (GearKind kind)
{
    juce::StringArray ids;
    for (const auto& row : rows)
        if (row.kind == kind)
            ids.add (row.modelId);
    return ids;
}

const GearModel* findByLayout (const juce::String& layoutKey) noexcept
{
    if (layoutKey.isEmpty())
        return nullptr;
    for (const auto& row : rows)
        if (layoutKey == row.layout)
            return &row;
    return nullptr;
}

juce::String layoutKeyOf (const juce::String& modelId)
{
    const auto* row = find (modelId);
    return row != nullptr ? juce::String (row->layout) : juce::String();
}
} // namespace GearRegistry
