/*
 * Builds the IR loader gear: an inner processor runs the convolver followed by the cabinet tail,
 * and an outer processor owns it, its editor and its saved state. Parameter listeners forward each
 * tree parameter change to the tail. A response file's bytes are kept with its name, so
 * saveFileState can write them into the state tree and loadFileState can feed them back through
 * loadFileData. The embedded default response is loaded at construction.
 */
#include "cabinet/IRLoader.h"
#include "cabinet/AudioDecode.h"
#include "cabinet/IRLoaderView.h"
#include "toolkit/EmbeddedResources.h"

namespace
{
juce::String iRLoaderParameterDocument()
{
    // The parameters are exactly the tail's elements, so every id the listeners see is one the
    // tail's setParameter knows.
    return juce::String ("<Parameters>") + CabinetTail::parameterElements + "</Parameters>";
}

juce::MemoryBlock defaultResponseFile()
{
    const auto [data, size] = EmbeddedResources::findByFilename ("default.wav");
    return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
}
} // namespace

IRLoaderInternalProcessor::IRLoaderInternalProcessor (juce::AudioProcessor& owner)
    : parameters (owner, "IRLoader", iRLoaderParameterDocument())
{
    // The convolver's output is doubled and normalised to the response's rate.
    convolver.doubleOutput = true;
    convolver.normalise = true;
    for (const auto& id : parameters.parameterIds)
        parameters.valueTreeState.addParameterListener (id, this);
}

IRLoaderInternalProcessor::~IRLoaderInternalProcessor()
{
    for (const auto& id : parameters.parameterIds)
        parameters.valueTreeState.removeParameterListener (id, this);
}

void IRLoaderInternalProcessor::parameterChanged (const juce::String& id, float value)
{
    tail.setParameter (id, value);
}

void IRLoaderInternalProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    convolver.prepare (spec);
    tail.prepare (spec);
}

void IRLoaderInternalProcessor::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    // With power off the block passes through untouched, convolution included.
    if (! tail.isOn())
        return;
    // Settings come first, so this block's filters use them; the tail then runs on the convolved
    // signal.
    tail.applySettings();
    convolver.process (context);
    tail.processPerChannel (context);
    tail.processOutput (context);
}

bool IRLoaderInternalProcessor::loadFileData (const juce::String& name, const juce::MemoryBlock& data)
{
    int rate = 0;
    auto response = decodeAudioFromMemory (data.getData(), data.getSize(), rate);
    // Undecodable bytes give false and leave the previous response, name and bytes in place.
    if (response.getNumSamples() == 0)
        return false;
    fileName = name;
    fileData = data;
    convolver.loadResponse (std::move (response), rate);
    return true;
}

//==============================================================================
IRLoaderProcessor::IRLoaderProcessor()
{
    processor.loadFileData ("Default", defaultResponseFile());
}

juce::Component* IRLoaderProcessor::getCustomEditor()
{
    return view.get ([this] { return new IRLoaderComponent (processor); });
}

void IRLoaderProcessor::customEditorDeleted()
{
    view.slotDeleted();
}

void IRLoaderProcessor::saveFileState()
{
    auto& state = processor.parameters.valueTreeState.state;
    state.setProperty ("filename", processor.fileName, nullptr);
    state.setProperty ("data", juce::var (processor.fileData), nullptr);
}

void IRLoaderProcessor::loadFileState()
{
    const auto& state = processor.parameters.valueTreeState.state;
    const auto& value = state.getProperty ("data");
    juce::MemoryBlock data;
    if (const auto* block = value.getBinaryData())
    {
        data = *block;
    }
    else if (value.isString())
    {
        // Text that was not turned into bytes when the state was parsed: decoded here, once
        // its size is known to fit.
        auto text = value.toString();
        if (text.startsWith ("base64:"))
            text = text.substring (7);
        // A rough cap before decoding: base64 spends 4 characters on 3 bytes, so text well past
        // the limit is refused without decoding; the exact size is checked after.
        if ((size_t) text.length() > IRLoaderState::maxDataBytes / 3 * 4 + 4 || ! data.fromBase64Encoding (text))
            return;
    }
    if (data.isEmpty() || data.getSize() > IRLoaderState::maxDataBytes)
        return; // the current response and name stay

    // A missing filename keeps the current name.
    const auto name = state.getProperty ("filename", processor.fileName).toString();
    processor.loadFileData (name, data);
}
