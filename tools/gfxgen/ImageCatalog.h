#pragma once
#include <juce_graphics/juce_graphics.h>
#include <vector>

// What the graphics archive must hold: one image per name that a layout document refers to
// (backgrounds, filmstrips, toggles, switches, hot spots) and one per gear-menu icon, each with
// the frame count, cell size and strip or grid form that its widgets read it with.
namespace gfxgen
{
struct LayoutSource
{
    juce::String key;   // the document's path relative to the layouts folder ("pedals/WAH.xml")
    juce::String title; // the gear's name as the artwork shows it
    juce::String text;  // the layout document
};

struct MenuIcon
{
    juce::String fileName;  // record name, e.g. "iconmarrowby.png"
    juce::String layoutKey; // path of the layout whose panel the icon shows in miniature ("" for none)
    juce::String label;     // text of an icon without a panel
};

enum class PanelKind { pedal, amp, rack, other };
enum class ImageKind { background, knob, fader, slider, expression, switch3, toggle, hotspot, meter, still, menuIcon };

struct PanelWidget
{
    juce::String tag, id;
    juce::Rectangle<int> bounds;
    juce::Rectangle<int> clickArea;             // absolute; empty when the whole widget reacts
    juce::String image;                         // record name of the widget's picture ("" for none)
    std::vector<juce::Rectangle<int>> hotspots; // absolute clickable areas of a hot spot

    // Where the widget's picture is drawn on the panel (absolute layout units): the regions that
    // no other widget's picture and no label may cover. Empty for widgets without a picture.
    std::vector<juce::Rectangle<float>> art;
    bool roundArt = false; // the picture is a knob face: the ellipse inside art[0]
};

struct ImageSpec
{
    juce::String name;
    ImageKind kind = ImageKind::still;
    int cellWidth = 1, cellHeight = 1;
    int frames = 1;
    bool grid = false; // 10 columns of frames / 10 rows, filled column by column; else a vertical strip

    // Widgets: the picture is drawn in the cell shrunk by this factor about its centre, so that
    // it leaves its neighbours on every panel that shows it uncovered.
    float artScale = 1.0f;

    // Backgrounds
    PanelKind panel = PanelKind::other;
    juce::String title;
    std::vector<PanelWidget> widgets;

    // Widgets
    juce::String widgetId;
    juce::Rectangle<int> clickArea; // relative to the widget; empty when the whole widget reacts
    int radioGroup = 0;
    std::vector<juce::Rectangle<int>> hotspots;

    // Menu icons
    juce::String thumbnailOf; // name of the background image shown in miniature
    juce::String label;

    int imageWidth() const;
    int imageHeight() const;
    juce::Rectangle<int> frameBounds (int frame) const;
};

// The layout documents of a folder: every "*.xml" below it, sorted, under its relative path.
std::vector<LayoutSource> readLayoutFolder (const juce::File& folder);

// The record name of an image reference: the text after its last "/".
juce::String recordNameFor (const juce::String& imageReference);

// Every image name (record name) that a layout document refers to, in document order, once each.
juce::StringArray referencedImages (const juce::String& layoutText);

// The images that the layouts and icons need, in the order of first reference (layouts in the given
// order, then icons). A name referenced several times is described once: by its first reference,
// with the largest cell size of all its references.
std::vector<ImageSpec> collectImages (const std::vector<LayoutSource>& layouts, const std::vector<MenuIcon>& icons);

// The icons of the gear catalogue menu.
std::vector<MenuIcon> menuIcons();

// The name the artwork shows for a layout document: the title of the registry row that names the
// path ("amps/Torbek.xml" shows "Torbek+"), else the name of a panel no gear plays, by the
// document's file stem ("legacy/PELLIARD.xml" shows "Pelliard"), else the file stem.
juce::String titleForKey (const juce::String& key);

// The words of a control's label, upper case, from its parameter id: "volumeclean" gives
// "VOLUME CLEAN", "orangeMaster" "ORANGE MASTER", "_LD_gain" "GAIN", "b1freq" "B1 FREQ".
juce::String labelFor (const juce::String& id);

// The words labelFor knows (lower case); a run of letters that they do not spell stays whole.
const juce::StringArray& labelWords();

// True when the panel draws a label for the widget (knobs, switches and plain toggles).
bool isLabelled (const PanelWidget& widget);
} // namespace gfxgen
