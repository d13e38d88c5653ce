#include "tools/gfxgen/ImageCatalog.h"
#include "base/GearRegistry.h"

#include <algorithm>
#include <set>
#include <vector>

namespace gfxgen
{
namespace
{
// Icons without a gear panel: their record name and the text they show.
struct LabelIcon
{
    const char* file;
    const char* label;
};
const LabelIcon labelIcons[] = { { "playericon.png", "CAP" }, { "namicon.png", "NAM" }, { "iricon.png", "IR" } };

// File stems of the layouts of panels that no registry row names, and the names their artwork shows.
struct TitleEntry
{
    const char* key;
    const char* title;
};
const TitleEntry otherTitles[] = {
    { "PELLIARD", "Pelliard" },
    { "DORAVOCLASSIC", "Doravo Classic" },
    { "VANTREL", "Vantrel" },
};

const char* labelOf (const juce::String& file)
{
    for (const auto& l : labelIcons)
        if (file == l.file)
            return l.label;
    return "";
}
} // namespace

// The icons of the registry's menu entries, each record once: the first row in menu position
// that shows it gives the panel drawn in miniature (the collection models follow in list order),
// then the icons of the menu's fixed rows.
std::vector<MenuIcon> menuIcons()
{
    std::vector<const GearModel*> rows;
    for (auto* m = GearRegistry::begin(); m != GearRegistry::end(); ++m)
        if (m->menu.list != GearMenuList::none && *m->menu.icon != 0)
            rows.push_back (m);
    std::stable_sort (rows.begin(), rows.end(),
                      [] (const GearModel* a, const GearModel* b)
                      {
                          const bool ca = a->kind == GearKind::collection, cb = b->kind == GearKind::collection;
                          return ca != cb ? cb : (! ca && a->menu.position < b->menu.position);
                      });

    std::vector<MenuIcon> icons;
    std::set<juce::String> seen;
    for (const auto* m : rows)
    {
        const auto file = recordNameFor (m->menu.icon).toLowerCase() + ".png";
        if (! seen.insert (file).second)
            continue;
        icons.push_back ({ file, *m->layout != 0 ? m->layout : m->modelId, labelOf (file) });
    }
    for (const auto& l : labelIcons)
        if (seen.insert (l.file).second)
            icons.push_back ({ l.file, {}, l.label });
    return icons;
}

juce::String titleForKey (const juce::String& key)
{
    if (const auto* row = GearRegistry::findByLayout (key))
        return row->title();
    const auto stem = key.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".xml", false, false);
    for (const auto& t : otherTitles)
        if (stem == t.key)
            return t.title;
    return stem;
}
} // namespace gfxgen
