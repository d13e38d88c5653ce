#include "tools/gfxgen/ImageCatalog.h"

namespace gfxgen
{
namespace
{
struct IconEntry
{
    const char* file;
    const char* key;
    const char* label;
};

// Icons of the gear catalogue menu: the archive name of each row's icon and the gear it shows.
const IconEntry fixedIcons[] = {
    { "playericon.png", "Mirabold", "CAP" },
    { "namicon.png", "NAMPlayer", "NAM" },
    { "iricon.png", "", "IR" },
    { "carvashicon.png", "Carvash", "" },
    { "zentoricon.png", "Zentor", "" },
    { "vaylithicon.png", "Vaylith", "" },
    { "torbekicon.png", "_Torbek", "" },
    { "kettrixicon.png", "Kettrix", "" },
    { "dravokicon.png", "Dravok", "" },
    { "rudodaicon.png", "Rudoda", "" },
    { "sybrandicon.png", "Sybrand", "" },
    { "yolvekicon.png", "Yolvek", "" },
    { "quenlowicon.png", "QuenlowHaldrun", "" },
    { "grallow.png", "Grallow", "" },
    { "thrennic.png", "Thrennic", "" },
    { "seltharn.png", "Seltharn", "" },
    { "ammerlin.png", "Ammerlin", "" },
    { "oskerin.png", "Oskerin", "" },
    { "tarquess.png", "Tarquess", "" },
    { "pindlewickicon.png", "Pindlewick", "" },
    { "brindoricon.png", "Brindor", "" },
    { "proskicon.png", "Prosk", "" },
    { "wembrinicon.png", "Wembrin", "" },
    { "cadrowicon.png", "Cadrow", "" },
    { "imbrelicon.png", "Imbrel", "" },
    { "faldricicon.png", "Faldric", "" },
    { "tollickicon.png", "TollickDistortion", "" },
    { "brumhalboost.png", "BRUMHALBoost", "" },
    { "brumhalod.png", "BRUMHALOverdrive", "" },
    { "brumhaldist.png", "BRUMHALDistortion", "" },
    { "spindrel.png", "Spindrel", "" },
    { "ossiter.png", "Ossiter", "" },
    { "yallower.png", "Yallower", "" },
    { "plevin.png", "Plevin", "" },
    { "tremolo.png", "TremoloVossel", "" },
    { "chorus.png", "ChorusMurrin", "" },
    { "wah.png", "Wah", "" },
    { "brossel.png", "Brossel", "" },
    { "dorrit.png", "Dorrit", "" },
    { "quorrel.png", "Quorrel", "" },
    { "gaddle.png", "Gaddle", "" },
    { "hoxley.png", "Hoxley", "" },
    { "dunmarrow.png", "Dunmarrow", "" },
    { "berrimac.png", "Berrimac", "" },
    { "thegate.png", "TheGate", "" },
    { "tumbrel.png", "Tumbrel", "" },
    { "scorrindrive.png", "ScorrinDrive", "" },
    { "plaskett.png", "Plaskett", "" },
    { "gimbral1.png", "Gimbral1", "" },
    { "geq.png", "Z-IV", "" },
    { "evrand.png", "Evrand", "" },
    { "vad.png", "Compressor", "" },
    { "zir.png", "CompressorRed", "" },
    { "verb.png", "KVVerb", "" },
    { "chorusfx.png", "Chorus", "" },
    { "delay.png", "Delay", "" },
};

// Collection models: the icon of each is "icon" and its display name in lower case
// (one of them with a blank after "icon").
const char* const collectionModels[] = {
    "Marrowby", "Pellsworth", "Thoranby", "Sannick", "Coskin", "Harrowmel", "Baskerel", "Wrenfold", "Irrimoth",
    "Mantovel", "Ostrand", "Lusarn", "Jostrel", "Olvester", "Selvor", "Mellorin", "Strevin", "Cavering", "Rundell",
    "Ambrith", "Saffel Clean", "Wistral", "Blenvor", "Tembric", "Pellrow", "Brosmere", "Brevvan", "Kittamar",
    "Wilbrack", "Drummock", "Corvallen", "Mellorin Drive", "Quembly", "Vondral", "Saffel Drive", "Trasker",
    "Sturrow", "Alvastin", "Kalbrun", "Yornwell", "Quillet", "Gudrim", "Pradis", "Fostrum", "Ondrick", "Cradwick",
    "Norvast", "Ilvernis", "Kelvast", "Gorrabel", "Haskith", "Fentrim", "Kobrin", "Ratchel", "Mirvis", "Quasset",
    "Volpin", "Orrant", "Lathom", "Spurnel", "Hobbet"
};

struct TitleEntry
{
    const char* key;
    const char* title;
};

const TitleEntry titles[] = {
    { "_Torbek", "Torbek+" },           { "QuenlowHaldrun", "Quenlow Haldrun" },
    { "TremoloVossel", "Tremolo Vossel" }, { "ChorusMurrin", "Chorus Murrin" },
    { "TollickDistortion", "Tollick" },  { "OssiterX", "Ossiter X" },
    { "ScorrinDrive", "Scorrin Drive" }, { "Gimbral1", "GIMBRAL-1" },
    { "TheGate", "The Gate" },           { "SpindrelTS", "Spindrel" },
    { "DelayTS", "Delay" },              { "Compressor", "VAD Comp" },
    { "CompressorRed", "ZIR Comp" },     { "KVVerb", "KV-Verb" },
    { "BRUMHALDistortion", "BRUMHAL DIST" }, { "BRUMHALOverdrive", "BRUMHAL OD" },
    { "BRUMHALBoost", "BRUMHAL Boost" }, { "NAMPlayer", "NAM Player" },
    { "PELLIARD", "Pelliard" },          { "DORAVOCLASSIC", "Doravo Classic" },
    { "VANTREL", "Vantrel" },
};
} // namespace

std::vector<MenuIcon> menuIcons()
{
    std::vector<MenuIcon> icons;
    for (const auto& e : fixedIcons)
        icons.push_back ({ e.file, e.key, e.label });
    for (auto* model : collectionModels)
    {
        const juce::String name (model);
        const auto file = (name == "Coskin" ? juce::String ("icon ") : juce::String ("icon")) + name.toLowerCase() + ".png";
        icons.push_back ({ file, name, {} });
    }
    return icons;
}

juce::String titleForKey (const juce::String& key)
{
    for (const auto& t : titles)
        if (key == t.key)
            return t.title;
    return key;
}
} // namespace gfxgen
