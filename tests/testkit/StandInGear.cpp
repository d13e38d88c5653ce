#include "tests/testkit/StandInGear.h"
#include "base/BuiltInLayouts.h"

namespace
{
const char* const standInParameterDocument =
    R"(<Parameters><parameter id="power" label="Power" type="int" min="0" max="1" default="1"/></Parameters>)";
}

StandInGear::StandInGear (const juce::String& type, const juce::String& name)
    : stateType (type),
      displayName (name),
      parameters (*this, type, standInParameterDocument)
{
}

juce::String StandInGear::getLayoutXml()
{
    // Fixed models are keyed by model id, collection models by display name.
    auto layout = BuiltInLayouts::find (stateType);
    return layout.isNotEmpty() ? layout : BuiltInLayouts::find (displayName);
}
