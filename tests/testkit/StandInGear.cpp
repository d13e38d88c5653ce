#include "tests/testkit/StandInGear.h"
#include "tests/testkit/ModelDocuments.h"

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
    // The layout the registry row names: found by model id, a collection model's by display name.
    auto layout = layoutOfModel (stateType);
    return layout.isNotEmpty() ? layout : layoutOfModel (displayName);
}
