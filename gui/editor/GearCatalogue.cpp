/*
 * Builds the gear catalogue lists for amps, pedals and rack effects, the tab names offered for
 * each kind, and the text a tab filters on. Fixed rows become entries through entryOf, while
 * collection models are generated from collectionAmpNames and collectionPedalNames, with tags
 * built by collectionEntry. Each list is built on its first call and kept in a function-local
 * static, so later calls return the same array. A row shows under a tab when the lowercased tab
 * name is a substring of its search text followed by its lowercase display name.
 */
#include "gui/editor/GearCatalogue.h"
#include "core/base/BuiltInLayouts.h"

namespace
{
// A row of the catalogue. The search text is the category word followed directly by the tags
// (already joined with ","). Header rows have the gear id "info" and no icon.
struct Row
{
    const char* name;
    const char* id;
    const char* icon;
    // The category is run into the first tag with no separator, so it must not form a substring
    // that matches a tab the row does not belong to. It may be empty.
    const char* category;
    const char* tags;
};

// These fixed rows open the amp list. The last one, a "Doravo 2" header, is followed in amps() by
// the generated collection amps.
const Row ampRowsHead[] = {
    { "Captures", "info", "", "captures", "" },
    { "Mirabold", "Mirabold", "playericon", "captures", "snapshots,mirabold,dsp" },
    { "NAM Player", "NAMPlayer", "namicon", "captures", "neural amp modeler,namplayer,convnet,wavenet" },
    { "Full Amps", "info", "", "full amps", "" },
    { "Carvash", "Carvash", "carvashicon", "full amps", "high-gain,highgain,midgain,carvash" },
    { "Zentor", "Zentor", "zentoricon", "full amps", "high-gain,highgain,midgain" },
    { "Vaylith", "Vaylith", "vaylithicon", "full amps", "high-gain,highgain,torbek+" },
    { "Torbek+", "_Torbek", "Amps/torbekicon", "full amps", "high-gain,highgain,torbek+" },
    { "Kettrix", "Kettrix", "Amps/kettrixIcon", "full amps", "high-gain,highgain" },
    { "Dravok", "Dravok", "Amps/dravokicon", "full amps", "high-gain,highgain,dravok" },
    { "Rudoda", "Rudoda", "Amps/rudodaIcon", "full amps", "high-gain,highgain,rudoda" },
    { "Sybrand", "Sybrand", "Amps/sybrandicon", "full amps", "high-gain,highgain,custom,sybrand" },
    { "Yolvek", "Yolvek", "Amps/yolvekicon", "full amps", "high-gain,highgain,yolvek" },
    { "Quenlow Haldrun", "Quenlow Haldrun", "Amps/quenlowIcon", "full amps", "crunch,quenlow,haldrun,custom" },
    { "Grallow", "Grallow", "Amps/Grallow", "full amps", "high-gain,highgain,high,gain,grallow,classic series,classicseries" },
    { "Thrennic", "Thrennic", "Amps/Thrennic", "full amps", "high-gain,highgain,high,gain,thrennic,classic series,classicseries" },
    { "Seltharn", "Seltharn", "Amps/Seltharn", "full amps", "crunch,seltharn,classic series,classicseries" },
    { "Ammerlin", "Ammerlin", "Amps/Ammerlin", "full amps", "crunch,ammerlin,high-gain,highgain" },
    { "Oskerin", "Oskerin", "Amps/Oskerin", "full amps", "crunch,clean" },
    { "Tarquess", "Tarquess", "Amps/Tarquess", "full amps", "crunch,clean" },
    { "Pindlewick", "Pindlewick", "Amps/pindlewickicon", "full amps", "crunch,clean" },
    { "Brindor", "Brindor", "Amps/brindoricon", "full amps", "high-gain,highgain,metal,brindor" },
    { "Doravo 2", "info", "", "doravo", "" },
};

// Genre words of the 46 collection amps, in the order of collectionAmpNames.
const char* const clean = "clean";
const char* const crunch = "crunch";
const char* const cleanCrunch = "clean,crunch";
// Several genres spell high gain three ways, so a search for any of those spellings matches.
const char* const highGain = "highgain,high gain,high-gain";
const char* const allRound = "clean,crunch,high-gain,high gain,highgain";
// There is one entry per collection amp, matched by position. The length of this array, not the
// name list, decides how many names count as collection amps; any names after that are listed as
// bass models.
const char* const collectionAmpGenres[] = {
    clean, cleanCrunch, crunch, highGain, highGain, crunch, highGain, highGain, highGain,             // 24-32
    cleanCrunch, cleanCrunch, cleanCrunch, cleanCrunch, highGain, cleanCrunch, cleanCrunch,          // 33-39
    cleanCrunch, allRound, cleanCrunch, cleanCrunch, cleanCrunch, cleanCrunch, cleanCrunch,          // 40-46
    cleanCrunch, cleanCrunch, cleanCrunch, allRound, cleanCrunch, highGain, crunch, crunch, crunch,  // 47-55
    highGain, crunch, crunch, highGain, highGain, highGain, highGain, highGain, highGain,            // 56-64
    "custom,highgain,high gain,high-gain", highGain, crunch, highGain, highGain,                     // 65-69
};
constexpr int collectionAmpCount = (int) (sizeof (collectionAmpGenres) / sizeof (collectionAmpGenres[0]));

// These rows are appended after the bass models. Their empty category leaves the tags as the whole
// search text.
const Row ampRowsTail[] = {
    { "Doravo 2 +", "info", "", "doravo+", "" },
    { "Prosk", "Prosk", "Doravo2/ProskIcon", "", "doravo2+,doravo2 +,prosk,crunch" },
    { "Wembrin", "Wembrin", "Doravo2/WembrinIcon", "", "doravo2+,doravo2 +,wembrin,crunch" },
    { "Cadrow", "Cadrow", "Doravo2/CadrowIcon", "", "doravo2+,doravo2 +,cadrow,highgain,high-gain,high gain" },
    { "Imbrel", "Imbrel", "Doravo2/ImbrelIcon", "", "doravo2+,doravo2 +,imbrel,crunch" },
    { "Faldric", "Faldric", "Doravo2/FaldricIcon", "", "doravo2+,doravo2 +,faldric,crunch" },
};

// Fixed pedal rows; the generated collection pedals follow the final header.
const Row pedalRowsHead[] = {
    { "Tollick Distortion", "TollickDistortion", "tollickicon", "overdrive", "distortion,tollick" },
    { "BRUMHAL Boost", "BRUMHALBoost", "brumhalboost", "brumhal pedal pack", "overdrive,distortion,brumhaldistortion" },
    { "BRUMHAL OD", "BRUMHALOverdrive", "brumhalod", "brumhal pedal pack", "overdrive,distortion,brumhaldistortion" },
    { "BRUMHAL DIST", "BRUMHALDistortion", "brumhaldist", "brumhal pedal pack", "overdrive,distortion,brumhaldistortion" },
    { "Spindrel", "Spindrel", "Pedals/Spindrel", "delay", "spindrel" },
    { "Spindrel (TS)", "SpindrelTS", "Pedals/Spindrel", "delay", "spindrel" },
    { "Ossiter", "Ossiter", "Pedals/Ossiter", "overdrive", "ossiter,boost" },
    { "Ossiter X", "OssiterX", "Pedals/Ossiter", "overdrive", "ossiterx,modded,boost" },
    { "Yallower", "Yallower", "Pedals/Yallower", "overdrive", "boost" },
    { "Plevin", "Plevin", "Pedals/Plevin", "compressor", "dynamics,plevin" },
    { "Tremolo Vossel", "Tremolo Vossel", "Pedals/Tremolo", "modulation", "tremolo,vossel" },
    { "Chorus Murrin", "Chorus Murrin", "Pedals/Chorus", "modulation", "chorus,murrin" },
    { "Wah", "Wah", "Pedals/Wah", "modulation", "wah,funk" },
    { "Brossel", "Brossel", "Pedals/brossel", "eq", "graphiceq,geq,booster" },
    { "Dorrit", "Dorrit", "Pedals/dorrit", "dorrit", "overdrive,preamp,drivepacka,drive pack a" },
    // No category word run into the first tag here: "overdrive" + "quorrel" would hold "eq".
    { "Quorrel", "Quorrel", "Pedals/quorrel", "", "overdrive,quorrel,booster,drivepacka,drive pack a" },
    { "Gaddle", "Gaddle", "Pedals/gaddle", "fuzz", "sludge,stoner,gaddle,drivepacka,drive pack a" },
    { "Hoxley", "Hoxley", "Pedals/pedalpack/hoxley", "hoxley", "compressor,mirrel pack,mirrelpack" },
    { "Dunmarrow", "Dunmarrow", "Pedals/pedalpack/dunmarrow", "dunmarrow",
      "octave,analog,fuzz,octavedown,octave down,ringer,mirrel pack,mirrelpack" },
    { "Berrimac", "Berrimac", "Pedals/pedalpack/berrimac", "berrimac", "wah,autowah,envelope,mirrel pack,mirrelpack" },
    { "TheGate", "TheGate", "Pedals/pedalpack/thegate", "the gate", "thegate,gate,mirrel pack,mirrelpack" },
    { "Tumbrel", "Tumbrel", "Pedals/pedalpack/tumbrel", "tumbrel", "delay,envelope,mirrel pack,mirrelpack" },
    { "Scorrin Drive", "ScorrinDrive", "Pedals/pedalpackb/scorrindrive", "boost", "drive,scorrin,drivepackb,drive pack b" },
    { "Plaskett", "Plaskett", "Pedals/pedalpackb/plaskett", "boost", "grind,drivepackb,drive pack b" },
    { "GIMBRAL-1", "Gimbral1", "Pedals/pedalpackb/gimbral1", "boost", "drive,drivepackb,drive pack b" },
    { "Doravo 2", "info", "", "", "" },
};

// Genre words of the 10 collection pedals, in the order of collectionPedalNames.
const char* const collectionPedalGenres[] = {
    "overdrive", "distortion", "distortion,heavy metal,heavy,metal", "overdrive", "overdrive",
    "distortion,metal", "overdrive", "overdrive", "distortion", "overdrive,drive",
};

// The rack list has no generated part and no header rows.
const Row rackRows[] = {
    { "Z-IV", "Z-IV", "FX/Geq", "eq", "10band,z-iv,equaliser,equalizer,graphic" },
    { "Evrand", "Evrand", "FX/Evrand", "eq", "parametric,gain,equaliser,equalizer" },
    { "VAD Comp", "Compressor", "FX/VAD", "compressor", "dynamics,gain,black" },
    { "ZIR Comp", "CompressorRed", "FX/ZIR", "compressor", "dynamics,gain,red" },
    { "KV-Verb", "KVVerb", "FX/Verb", "reverb", "echo" },
    { "Chorus", "Chorus", "FX/Chorusfx", "modulation", "chorus" },
    { "Delay", "Delay", "FX/Delay", "modulation", "delay,echo" },
    { "Delay (TS)", "DelayTS", "FX/Delay", "modulation", "delay,temposync,echo" },
};

GearCatalogueEntry entryOf (const Row& r)
{
    // For example, the Tollick row gets the search text "overdrivedistortion,tollick". Header rows
    // get an empty icon name, and no row gets an image here.
    return { r.name, r.id, juce::String (r.category) + r.tags, r.icon, {} };
}

template <size_t N>
juce::Array<GearCatalogueEntry> rowsOf (const Row (&rows)[N])
{
    juce::Array<GearCatalogueEntry> list;
    for (const auto& r : rows)
        list.add (entryOf (r));
    return list;
}

// A collection model: its name is its id; the tags name the collection, the model and its genres.
GearCatalogueEntry collectionEntry (const juce::String& name, const juce::String& iconName, const juce::String& middle,
                                    const juce::String& genres)
{
    // The three collection spellings come first, so any of them finds every collection model.
    juce::StringArray tags { "doravo2", "doravo", "doravo 2" };
    tags.addArray (juce::StringArray::fromTokens (middle, ",", ""));
    tags.addArray (juce::StringArray::fromTokens (genres, ",", ""));
    // Empty tokens from an empty middle or genres argument are dropped; bass models pass no
    // genres. Duplicate tags are kept.
    tags.removeEmptyStrings();
    // For example, with middle "coskin,coskin" and genres "crunch", the tags join to
    // "doravo2,doravo,doravo 2,coskin,coskin,crunch".
    return { name, name, tags.joinIntoString (","), iconName, {} };
}
} // namespace

namespace GearCatalogue
{
const juce::Array<GearCatalogueEntry>& amps()
{
    // The lambda runs once, on the first call, and C++ makes that first initialisation
    // thread-safe.
    static const auto list = []
    {
        auto l = rowsOf (ampRowsHead);
        for (int i = 0; i < collectionAmpCount; ++i)
        {
            // This needs collectionAmpNames to hold at least collectionAmpCount names.
            const auto name = collectionAmpNames[i];
            const auto lower = name.toLowerCase();
            // Only Coskin has a space between "icon" and its name in the icon name. The middle
            // tags are the lowercase name with and without spaces: "Ab Cd" would give "ab
            // cd,abcd".
            l.add (collectionEntry (name, (name == "Coskin" ? "Doravo2/icon " : "Doravo2/icon") + name,
                                    lower + "," + lower.removeCharacters (" "), collectionAmpGenres[i]));
        }
        // This header row for the bass models has no icon and no search text, so its row text is
        // just "doravo 2 bass".
        l.add ({ "Doravo 2 Bass", "info", {}, {}, {} });
        for (int i = collectionAmpCount; i < collectionAmpNames.size(); ++i)
        {
            const auto lower = collectionAmpNames[i].toLowerCase();
            // Bass models are tagged with their lowercase name and with that name plus "bass",
            // which the "Bass" tab finds.
            l.add (collectionEntry (collectionAmpNames[i], "Doravo2/icon" + collectionAmpNames[i], lower + "," + lower + "bass", {}));
        }
        l.addArray (rowsOf (ampRowsTail));
        return l;
    }();
    return list;
}

const juce::Array<GearCatalogueEntry>& pedals()
{
    static const auto list = []
    {
        auto l = rowsOf (pedalRowsHead);
        // The genre count comes from the array size. Names beyond it get an empty genre, which
        // collectionEntry then drops.
        const int genreCount = (int) (sizeof (collectionPedalGenres) / sizeof (collectionPedalGenres[0]));
        for (int i = 0; i < collectionPedalNames.size(); ++i)
            l.add (collectionEntry (collectionPedalNames[i], "Doravo2/icon" + collectionPedalNames[i],
                                    i < genreCount ? collectionPedalGenres[i] : "", collectionPedalNames[i].toLowerCase()));
        return l;
    }();
    return list;
}

const juce::Array<GearCatalogueEntry>& rack()
{
    static const auto list = rowsOf (rackRows);
    return list;
}

const juce::StringArray& ampTabs()
{
    // These are filter words, not gear ids. tabShows lowercases them, so "High-Gain" matches rows
    // whose text contains "high-gain".
    static const juce::StringArray tabs { "Captures", "Full Amps", "Doravo 2", "Doravo2 +", "High-Gain",
                                          "Crunch", "Clean", "Custom", "Bass" };
    return tabs;
}

const juce::StringArray& pedalTabs()
{
    // "BRUMHAL Pedal Pack" finds rows whose category is "brumhal pedal pack", and "Drive Pack A"
    // finds the tag "drive pack a".
    static const juce::StringArray tabs { "Doravo 2", "BRUMHAL Pedal Pack", "Drive Pack A", "Drive Pack B",
                                          "Mirrel Pack", "Overdrive", "Boost", "Distortion", "Fuzz", "Compressor",
                                          "EQ", "Reverb", "Dynamics", "Echo", "Chorus", "Modulation", "Delay" };
    return tabs;
}

const juce::StringArray& cabTabs()
{
    static const juce::StringArray tabs { "Default Cabs", "4x12", "2x12", "Bass" };
    return tabs;
}

juce::String rowText (const GearCatalogueEntry& entry)
{
    // For example, the Tollick row gives "overdrivedistortion,tollicktollick distortion"; nothing
    // separates the search text from the name.
    return entry.searchText + entry.displayName.toLowerCase();
}

bool tabShows (const juce::String& tabName, const juce::String& text)
{
    // This is a plain substring test. A tab also matches its word inside a longer word, and a name
    // joined to a tag can form a match that neither holds alone.
    return text.contains (tabName.toLowerCase());
}
} // namespace GearCatalogue
