/*
 * Builds the XML layout document of a collection model's panel from its PanelRow: a background
 * element, then one knob element per entry of the knob list with the power toggle inserted among
 * them. panelLayoutFor builds every model's document on first use and looks them up by the row's
 * position in the model list.
 */
#include "gear/collection/CollectionPanels.h"

namespace Collection
{
namespace
{
juce::String attribute (const char* name, const juce::String& value)
{
    // Produces a leading blank and the value in double quotes, so attributes can be appended one
    // after another.
    return juce::String (" ") + name + "=\"" + value + "\"";
}

// "x y w h image" as the attributes of a widget.
juce::String widget (const char* tag, const juce::String& prefix, const juce::String& id, const juce::StringArray& t,
                     const juce::String& imageFolder, const char* panelId)
{
    // t holds x, y, w, h and the image in that order; a missing token reads as an empty string
    // through StringArray's index operator. "parameter" is always written empty.
    juce::String e;
    e << "  <" << tag << prefix << attribute ("id", id) << attribute ("parameter", {}) << attribute ("x", t[0])
      << attribute ("y", t[1]) << attribute ("w", t[2]) << attribute ("h", t[3])
      << attribute ("image", imageFolder + t[4]) << attribute ("background", panelId) << "/>\n";
    return e;
}
} // namespace

juce::String makePanelLayout (const ModelRow& model)
{
    const auto& row = model.panel;
    const juce::String folder = model.pedal ? "@Graphics/Pedals/Doravo2/" : "@Graphics/Amps/Doravo2/";
    const char* panelId = model.pedal ? "PedalPanel" : "AmpPanel";
    const juce::String knobPrefix = row.fat ? attribute ("fat", "true") : juce::String();

    // Amp documents start with two newlines and end with one more; pedal documents have neither.
    juce::String text (model.pedal ? "" : "\n\n");
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Components>\n";
    text << "  <background" << attribute ("id", panelId) << attribute ("image", folder + row.background)
         << attribute ("x", "0") << attribute ("y", "0") << attribute ("w", model.pedal ? "291.0" : "922.0")
         << attribute ("h", model.pedal ? "475.0" : "518.0");
    if (row.backgroundAttribute)
        text << attribute ("background", panelId);
    text << "/>\n";

    const auto toggle =
        widget ("toggle", {}, "power", juce::StringArray::fromTokens (row.toggle, " ", {}), folder, panelId);
    // The toggle goes in front of the knob whose index equals togglePosition. With three knobs and
    // position 2 that gives knob, knob, toggle, knob; a position at or past the knob count puts it
    // after the last knob, as the check after the loop does.
    int written = 0;
    for (auto& knob : juce::StringArray::fromTokens (row.knobs, ";", {}))
    {
        if (written++ == row.togglePosition)
            text << toggle;
        auto tokens = juce::StringArray::fromTokens (knob.trim(), " ", {});
        const auto id = tokens[0];
        tokens.remove (0);
        text << widget ("knob", knobPrefix, id, tokens, folder, panelId);
    }
    if (written <= row.togglePosition)
        text << toggle;
    text << "</Components>\n" << (model.pedal ? "" : "\n");
    return text;
}

juce::String panelLayoutFor (const juce::String& displayName)
{
    // Made once, on the first call, and in list order, so the row's offset into models is its
    // document's index.
    static const juce::StringArray documents = []
    {
        juce::StringArray texts;
        for (int i = 0; i < modelCount; ++i)
            texts.add (makePanelLayout (models[i]));
        return texts;
    }();
    if (const auto* row = findModel (displayName))
        return documents[(int) (row - models)];
    return {};
}
} // namespace Collection
