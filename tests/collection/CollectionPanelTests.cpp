// The collection panels: the layout files are the table's documents, each panel has the shape
// of its kind, and every widget of every panel binds to a parameter of its gear.
#include "tests/collection/CollectionTestKit.h"
#include "tests/testkit/ModelDocuments.h"
#include "gear/collection/CollectionPanels.h"
#include "toolkit/ComponentLayout.h"
#include "toolkit/ParameterBinding.h"

using namespace colltest;

// The panel document built from each table row must equal the stored layout file, the lookup by
// display name, and the gear's own layout, all compared as exact strings.
TEST (CollectionPanels, LayoutFilesAreTheTablesDocuments)
{
    for (int i = 0; i < Collection::modelCount; ++i)
    {
        const auto& panel = Collection::models[i];
        SCOPED_TRACE (panel.displayName);
        const auto document = Collection::makePanelLayout (panel);
        // Files differ: rewrite them with tools/panelgen (rig_panelgen resources/layouts/collection).
        EXPECT_EQ (layoutOfModel (panel.displayName), document);
        EXPECT_EQ (Collection::panelLayoutFor (panel.displayName), document);
        EXPECT_EQ (makeCollectionGear (panel.displayName)->getLayoutXml(), document);
    }
    // The lookup only takes the display name, with its space, so the underscore form finds
    // nothing.
    EXPECT_TRUE (Collection::panelLayoutFor ("Saffel_Clean").isEmpty());
}

// Each panel is checked against the shape of its kind: the background element comes first, there
// is exactly one power toggle, and every knob comes from the seven-knob list. Since "tone" is not
// in that list, no panel has a tone knob.
TEST (CollectionPanels, ShapeOfTheAmpAndPedalPanels)
{
    const juce::StringArray knobIds { "gain", "bass", "mid", "treble", "presence", "depth", "master" };
    for (int i = 0; i < Collection::modelCount; ++i)
    {
        const auto& panel = Collection::models[i];
        SCOPED_TRACE (panel.displayName);
        auto xml = juce::parseXML (Collection::makePanelLayout (panel));
        ASSERT_NE (xml, nullptr);
        ASSERT_TRUE (xml->hasTagName ("Components"));
        auto* background = xml->getChildElement (0);
        ASSERT_NE (background, nullptr);
        EXPECT_TRUE (background->hasTagName ("background"));
        EXPECT_EQ (background->getStringAttribute ("id"), panel.pedal ? "PedalPanel" : "AmpPanel");
        // Attributes are compared as strings, so the background sizes must be written with ".0",
        // while the pedal toggle's sizes have no decimal.
        EXPECT_EQ (background->getStringAttribute ("w"), panel.pedal ? "291.0" : "922.0");
        EXPECT_EQ (background->getStringAttribute ("h"), panel.pedal ? "475.0" : "518.0");

        int toggles = 0, knobs = 0, fat = 0;
        juce::StringArray seen;
        for (auto* e : xml->getChildIterator())
        {
            if (e->hasTagName ("toggle"))
            {
                ++toggles;
                EXPECT_EQ (e->getStringAttribute ("id"), "power");
                if (panel.pedal)
                {
                    // On pedals the power toggle must be the second child, right after the
                    // background.
                    EXPECT_EQ (xml->getChildElement (1), e);
                    EXPECT_EQ (e->getStringAttribute ("w"), "74");
                    EXPECT_EQ (e->getStringAttribute ("h"), "112");
                    EXPECT_EQ (e->getStringAttribute ("image"), "@Graphics/Pedals/Doravo2/plevinSwitch.png");
                }
            }
            else if (e->hasTagName ("knob"))
            {
                ++knobs;
                EXPECT_TRUE (knobIds.contains (e->getStringAttribute ("id"))) << e->getStringAttribute ("id");
                EXPECT_FALSE (seen.contains (e->getStringAttribute ("id")));
                seen.add (e->getStringAttribute ("id"));
                fat += e->getBoolAttribute ("fat") ? 1 : 0;
                // The "missing" default tells an absent attribute from an empty one. The knob must
                // carry a "parameter" attribute whose value is empty.
                EXPECT_EQ (e->getStringAttribute ("parameter", "missing"), "");
            }
            else
                EXPECT_TRUE (e->hasTagName ("background"));
        }
        EXPECT_EQ (toggles, 1);
        // Only entry 46 has fat knobs, and there every knob is fat.
        EXPECT_EQ (fat, i == 46 ? knobs : 0); // amp entry 47 only
        if (panel.pedal)
        {
            EXPECT_EQ (knobs, i == 51 ? 2 : 3); // Fentrim has no treble knob
            // Pedal knobs may only be gain, treble or master.
            for (auto* id : { "bass", "mid", "presence", "depth" })
                EXPECT_FALSE (seen.contains (id)) << id;
        }
        else
        {
            EXPECT_GE (knobs, 3);
            EXPECT_LE (knobs, 7);
        }
    }
}

// Each layout is loaded as the panel editor would load it. Every widget must bind to a parameter,
// and the returned count must equal the widget count.
TEST (CollectionPanels, EveryWidgetBindsToItsGearsParameter)
{
    for (int i = 0; i < Collection::modelCount; ++i)
    {
        const auto& panel = Collection::models[i];
        SCOPED_TRACE (panel.displayName);
        auto gear = makeCollectionGear (panel.displayName);
        ComponentLayout layout;
        juce::OwnedArray<juce::Component> widgets;
        juce::Array<juce::Rectangle<int>> bounds;
        juce::Rectangle<int> background;
        layout.loadFromXml (gear->getLayoutXml(), widgets, bounds, background, nullptr);
        EXPECT_EQ (background,
                   panel.pedal ? juce::Rectangle<int> (0, 0, 291, 475) : juce::Rectangle<int> (0, 0, 922, 518));
        ASSERT_GE (widgets.size(), 3);
        EXPECT_EQ (bindWidgetsToParameters (widgets, gear->getParameterManager()), widgets.size());

        // Every widget lies inside its panel and moves its parameter.
        for (int w = 0; w < widgets.size(); ++w)
        {
            // The widget's bounds must lie within the background rectangle.
            EXPECT_TRUE (background.contains (bounds[w])) << widgets[w]->getComponentID();
            if (auto* knob = dynamic_cast<KorvaneGUI::Widgets::Knob*> (widgets[w]))
            {
                // With synchronous notification, the binding updates the parameter before the next
                // line reads it back.
                knob->setValue (8.0, juce::sendNotificationSync);
                EXPECT_NEAR (get (*gear, knob->getComponentID()), 8.0f, 1.0e-4f);
            }
        }
    }
}
