#include "base/ParameterManager.h"

namespace KorvaneBase
{
namespace
{
float numberAttribute (const juce::XmlElement& e, const char* name, const char* fallback)
{
    return e.getStringAttribute (name, fallback).getFloatValue();
}

// A parameter that takes a non-finite value (from a host, a state, MIDI or automation) as its
// default: its range maps the value as the parameter's own range does, except that NaN and
// the infinities give the default. Nothing downstream ever sees a non-finite value.
template <typename Base>
class FiniteParameter : public Base
{
public:
    template <typename... Args>
    FiniteParameter (float defaultValue, Args&&... args)
        : Base (std::forward<Args> (args)...),
          guarded (guard (Base::getNormalisableRange(), defaultValue))
    {
    }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return guarded; }

private:
    static juce::NormalisableRange<float> guard (const juce::NormalisableRange<float>& own, float defaultValue)
    {
        juce::NormalisableRange<float> range (
            own.start, own.end,
            [own, defaultValue] (float, float, float proportion)
            { return std::isfinite (proportion) ? own.convertFrom0to1 (proportion) : defaultValue; },
            [own] (float, float, float value) { return own.convertTo0to1 (value); },
            [own, defaultValue] (float, float, float value)
            { return std::isfinite (value) ? own.snapToLegalValue (value) : defaultValue; });
        // Kept for the readers of these fields (slider attachments copy them).
        range.interval = own.interval;
        range.skew = own.skew;
        range.symmetricSkew = own.symmetricSkew;
        return range;
    }

    const juce::NormalisableRange<float> guarded;
};
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout ParameterManager::parseDocument (
    const juce::String& document, juce::StringArray& ids, juce::StringArray& labels,
    juce::AudioProcessorParameter::Listener* listener)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    auto add = [&] (auto parameter)
    {
        if (listener != nullptr)
            parameter->addListener (listener);
        layout.add (std::move (parameter));
    };

    if (auto root = juce::parseXML (document))
    {
        for (auto* e : root->getChildIterator())
        {
            if (! e->getTagName().equalsIgnoreCase ("parameter"))
                continue;

            const auto type = e->getStringAttribute ("type", "float");
            const auto id = e->getStringAttribute ("id", "");
            const auto label = e->getStringAttribute ("label", "");
            const float minimum = numberAttribute (*e, "min", "0");
            const float maximum = numberAttribute (*e, "max", "1");
            const float defaultValue = numberAttribute (*e, "default", "0");
            const float interval = numberAttribute (*e, "interval", "0.01");
            const auto centre = e->getStringAttribute ("centre", "");
            const auto unit = e->getStringAttribute ("unit", "");

            if (type == "float")
            {
                juce::NormalisableRange<float> range (minimum, maximum, interval, 1.0f, false);
                if (centre.isNotEmpty())
                {
                    const float proportion = (centre.getFloatValue() - minimum) / (maximum - minimum);
                    range.skew = -0.6931472f / std::log (proportion);
                }
                // A default outside its own range starts at the nearest end of the range.
                const float start = juce::jmin (range.start, range.end), end = juce::jmax (range.start, range.end);
                const float initial = juce::jlimit (start, end, defaultValue);
                add (std::make_unique<FiniteParameter<juce::AudioParameterFloat>> (
                    initial, juce::ParameterID { id, 1 }, label, range, initial,
                    juce::AudioParameterFloatAttributes().withLabel (unit)));
            }
            else if (type == "int")
            {
                const int lo = (int) minimum;
                const int hi = juce::jmax (lo, (int) maximum);
                const int initial = juce::jlimit (lo, hi, (int) defaultValue);
                add (std::make_unique<FiniteParameter<juce::AudioParameterInt>> ((float) initial,
                                                                                 juce::ParameterID { id, 1 }, label, lo,
                                                                                 hi, initial));
            }

            ids.add (id);
            labels.add (label);
        }
    }

    for (int i = 1; i <= numAutomationSlots; ++i)
    {
        const auto id = "Automation" + juce::String (i);
        add (std::make_unique<FiniteParameter<juce::AudioParameterFloat>> (0.0f, juce::ParameterID { id, 1 },
                                                                           "Automation " + juce::String (i),
                                                                           juce::NormalisableRange<float> (0.0f, 1.0f),
                                                                           0.0f));
        ids.add (id);
        labels.add ("Automation " + juce::String (i));
    }
    return layout;
}

juce::AudioProcessorValueTreeState::ParameterLayout ParameterManager::makeLayout (const juce::String& document)
{
    // Added before the tree's own listeners exist: a parameter calls its listeners last-added
    // first, so the tree has marked a change as unwritten before this set asks for the write.
    return parseDocument (document, parameterIds, parameterLabels, this);
}

namespace
{
// AudioProcessorValueTreeState derives privately from juce::Timer, which polls the parameters
// for the tree (2 to 50 times a second, forever). A C-style cast reaches that base.
juce::Timer& pollingTimer (juce::AudioProcessorValueTreeState& state)
{
    return (juce::Timer&) state;
}
} // namespace

ParameterManager::ParameterManager (juce::AudioProcessor& owner, const juce::String& stateName,
                                    const juce::String& document)
    : valueTreeState (owner, nullptr, juce::Identifier (stateName.isEmpty() ? juce::String ("none") : stateName),
                      makeLayout (document)),
      name (stateName)
{
    for (auto& l : lists)
        l = std::make_unique<SlotList>();

    // Kept here: asking the message manager on each call takes its mutex.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        messageThread = messageManager->getCurrentMessageThread();
    ownerListener = dynamic_cast<juce::AudioProcessorValueTreeState::Listener*> (&owner);
    ownerParameters = owner.getParameters();
    notificationPending = std::make_unique<std::atomic<bool>[]> ((size_t) ownerParameters.size() + 1);
    for (int i = 0; i <= ownerParameters.size(); ++i)
        notificationPending[(size_t) i].store (false);
    treeFollowsWakes = MessageWaker::attach (*this);
    if (treeFollowsWakes)
    {
        pollingTimer (valueTreeState).stopTimer();
        // Values set while the set was being made reach the tree on the first wake.
        treeFlushPending = true;
        MessageWaker::post();
    }
}

ParameterManager::~ParameterManager()
{
    MessageWaker::detach (*this);
    for (const auto& id : parameterIds)
        if (auto* parameter = valueTreeState.getParameter (id))
            parameter->removeListener (this);
}

void ParameterManager::parameterValueChanged (int, float)
{
    if (treeFollowsWakes && ! treeFlushPending.exchange (true, std::memory_order_acq_rel))
        MessageWaker::post();
}

void ParameterManager::setValueFromAnyThread (juce::RangedAudioParameter& parameter, float normalised)
{
    const int index = parameter.getParameterIndex();
    if (juce::Thread::getCurrentThreadId() == messageThread || index < 0 || index >= ownerParameters.size()
        || ownerParameters.getUnchecked (index) != &parameter)
    {
        parameter.setValueNotifyingHost (normalised);
        return;
    }

    parameter.setValue (normalised);
    if (ownerListener != nullptr)
        ownerListener->parameterChanged (parameter.paramID, parameter.convertFrom0to1 (parameter.getValue()));
    notificationPending[(size_t) index].store (true, std::memory_order_release);
    if (! anyNotificationPending.exchange (true, std::memory_order_acq_rel))
        MessageWaker::post();
}

void ParameterManager::deliverPendingNotifications()
{
    if (anyNotificationPending.exchange (false, std::memory_order_acquire))
        for (int i = 0; i < ownerParameters.size(); ++i)
            if (notificationPending[(size_t) i].exchange (false, std::memory_order_acquire))
            {
                auto* parameter = ownerParameters.getUnchecked (i);
                parameter->sendValueChangedMessageToListeners (parameter->getValue());
            }

    if (treeFlushPending.exchange (false, std::memory_order_acq_rel))
        valueTreeState.copyState(); // writes the changed values into the tree
}

void ParameterManager::publish (std::vector<AutomationSlotEntry> entries)
{
    // Three lists rotate: the one readers see, the one published before it (a reader may
    // still hold it for the length of one call) and the one written now.
    writeIndex = (current.load() + 1) % 3;
    auto& target = *lists[writeIndex];
    target.entries = std::move (entries);
    target.params.clear();
    for (auto& e : target.entries)
        target.params.push_back (valueTreeState.getParameter (e.parameterId));
    current.store (writeIndex, std::memory_order_release);
}

void ParameterManager::setAutomationSlot (const AutomationSlotEntry& entry)
{
    auto entries = readList().entries;
    for (auto& e : entries)
    {
        if (e.parameterId == entry.parameterId)
        {
            e = entry;
            publish (std::move (entries));
            return;
        }
    }
    entries.push_back (entry);
    publish (std::move (entries));
}

int ParameterManager::getNumberForId (const juce::String& parameterId) const
{
    for (auto& e : readList().entries)
        if (e.parameterId == parameterId)
            return e.slot;
    return 0;
}

juce::Array<AutomationSlotEntry> ParameterManager::getAutomationSlots() const
{
    juce::Array<AutomationSlotEntry> result;
    for (auto& e : readList().entries)
        result.add (e);
    return result;
}

juce::String ParameterManager::getAutomationDataText() const
{
    // Pieces are kept whole: cutting them would lose assignments of long ids.
    juce::String text;
    const auto& entries = readList().entries;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        text << entries[i].parameterId << ";" << entries[i].slot;
        if (i + 1 < entries.size())
            text << ";";
    }
    return text;
}

void ParameterManager::setAutomationDataFromText (const juce::String& text)
{
    if (text.isEmpty())
        return;
    auto tokens = juce::StringArray::fromTokens (text, ";", "");
    for (int i = 0; i < tokens.size(); i += 2)
        setAutomationSlot ({ tokens[i], tokens[i + 1].getIntValue() });
}

void ParameterManager::setAutomationValue (int slot, float value)
{
    const auto& list = readList();
    for (size_t i = 0; i < list.entries.size(); ++i)
    {
        if (list.entries[i].slot != slot)
            continue;
        if (auto* p = list.params[i])
        {
            // Through the range, as a real value would be set, then back to the normalised form.
            const auto& range = p->getNormalisableRange();
            const float real = range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value));
            setValueFromAnyThread (*p, p->convertTo0to1 (real));
        }
    }
}
} // namespace KorvaneBase
