/*
 * Turns the bytes of a model file into ModelData and then into a prepared NeuralEngine model,
 * throwing std::runtime_error with a one-line message on any failure. readModelFile bounds and
 * reads the file. readModelBytes scans the raw text for nesting depth and token length, then
 * streams it through ModelReader, which writes "weights" straight into floats and keeps only five
 * known top-level keys as JSON within fixed budgets. buildModel checks loudness and architecture,
 * validates the config with the read helpers, refuses newer-format fields and estimates cost. It
 * then hands config and weights to the matching NeuralEngine factory and prepares the result.
 */
#include "players/nam/ModelFileLoader.h"
#include "base/NativePaths.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>

using nlohmann::json;

namespace
{
// Marked noreturn, so functions whose body ends in a call to it, such as weightsNotAList and
// parse_error, need no return statement after it.
[[noreturn]] void fail (const std::string& message)
{
    throw std::runtime_error (message);
}

// Brackets nested deeper than the limit, and texts or numbers longer than the limit, are refused
// before the parser sees them (the parser would hold such a token whole, and more).
void checkStructure (const char* text, size_t size)
{
    // depth counts open brackets of both kinds together; token counts bytes since the last reset,
    // inside strings as well as outside.
    int depth = 0;
    bool inString = false, escaped = false;
    size_t token = 0;
    for (const char* p = text; p != text + size; ++p)
    {
        const char c = *p;
        // The count grows on every byte, and inside a string only the opening quote has reset it,
        // so a string of spaces is measured whole; outside, a run of digits or letters such as a
        // long number keeps counting until a delimiter. With maxTokenBytes at 1 << 20 the message
        // reads 1024 KB.
        if (++token > ModelFileLoader::maxTokenBytes)
            fail ("Model file holds a text or number longer than "
                  + std::to_string (ModelFileLoader::maxTokenBytes >> 10) + " KB");
        if (inString)
        {
            // A backslash escapes exactly one following byte, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        // Only these delimiters reset the count; the closing quote of a string does not, so "abc"
        // followed directly by a colon is reset at the colon.
        switch (c)
        {
            case '"':
                inString = true;
                token = 0;
                break;
            case '[':
            case '{':
                // Example: with maxNestingDepth 64, the 65th bracket opened without a closing one
                // fails.
                if (++depth > ModelFileLoader::maxNestingDepth)
                    fail ("Model file is nested too deeply");
                token = 0;
                break;
            case ']':
            case '}':
                --depth;
                token = 0;
                break;
            case ',':
            case ':':
            case ' ':
            case '\t':
            case '\n':
            case '\r': token = 0; break;
            default: break;
        }
    }
}

std::string quoted (const char* key)
{
    return std::string ("\"") + key + "\"";
}

// Reads the document as a stream of events, so that nothing grows with the file beyond what
// is kept: "weights" goes straight into 32-bit floats (at most maxWeights), the keys the
// loader uses are built as JSON values within a shared budget, and everything else at the
// top level is passed over without being stored.
class ModelReader : public nlohmann::json_sax<json>
{
public:
    // Both targets belong to the caller and are filled during sax_parse, so they must outlive the
    // parse.
    ModelReader (json& documentToFill, std::vector<float>& weightsToFill)
        : document (documentToFill),
          weights (weightsToFill)
    {
    }

    // Every non-number value goes through scalar; numbers go through number, which may divert them
    // into the weight list. A binary event is stored as null.
    bool null() override { return scalar (json()); }
    bool boolean (bool value) override { return scalar (json (value)); }
    bool number_integer (number_integer_t value) override { return number ((double) value, json (value)); }
    bool number_unsigned (number_unsigned_t value) override { return number ((double) value, json (value)); }
    bool number_float (number_float_t value, const string_t&) override { return number (value, json (value)); }
    // A text is charged to the shared budget only while a kept key is being read, before it is
    // moved into the JSON value.
    bool string (string_t& value) override
    {
        if (mode == Mode::kept)
            spendText (value.size());
        return scalar (json (std::move (value)));
    }
    bool binary (binary_t&) override { return scalar (json()); }

    // The empty container tells open whether an array or an object starts.
    bool start_object (std::size_t) override { return open (json::object()); }
    bool start_array (std::size_t) override { return open (json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key (string_t& name) override
    {
        // At depth 1 the key chooses the mode for the whole value that follows; topKey also names
        // it in messages and places it in the document, so a repeated kept key overwrites the
        // earlier one.
        if (depth == 1)
        {
            topKey = name;
            if (name == "weights")
                mode = Mode::weightsNext;
            else if (name == "version" || name == "architecture" || name == "config" || name == "metadata"
                     || name == "sample_rate")
                mode = Mode::kept;
            else
                mode = Mode::skipped;
            return true;
        }
        // Inside kept values every object member is preceded by its key, so one objectKey is
        // enough: it always names where the next value goes in the innermost open object. Keys
        // inside skipped or weight values are not stored.
        if (mode == Mode::kept)
        {
            spendText (name.size());
            objectKey = std::move (name);
        }
        return true;
    }

    // Throwing here rather than returning false means a malformed document always ends in an
    // exception, so the result of sax_parse is not checked.
    bool parse_error (std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        fail (error.what());
    }

private:
    // key sets the mode at depth 1, and scalar or close set it back to top when the depth-1 value
    // ends; nested values never change it.
    enum class Mode {
        top,         // between top-level keys
        kept,        // a value the loader reads, built as JSON
        skipped,     // a value nobody reads
        weightsNext, // the "weights" value comes next
        weights      // inside the weight list
    };

    // One budget for all kept keys together: maxKeptTextBytes is 1 << 18 bytes of keys and texts.
    void spendText (size_t bytes)
    {
        keptText += bytes;
        if (keptText > ModelFileLoader::maxKeptTextBytes)
            fail ("Model file: " + quoted (topKey.c_str()) + " holds too much text");
    }

    // Adds a value to the kept structure being built.
    void keep (json&& value)
    {
        // Counts every kept scalar and container across all kept keys, up to maxKeptValues (1 <<
        // 16).
        if (++keptValues > ModelFileLoader::maxKeptValues)
            fail ("Model file: " + quoted (topKey.c_str()) + " holds too many values");
        // With no container open, the value is the whole value of the top-level key.
        if (open_.empty())
        {
            document[topKey] = std::move (value);
            return;
        }
        json& container = *open_.back();
        if (container.is_array())
            container.push_back (std::move (value));
        else
            container[objectKey] = std::move (value);
    }

    // Returns a pointer to the container just stored so its children are added into it. Only the
    // innermost entry of open_ is ever added to, so the containers enclosing it are not changed
    // while it stays open.
    json* keepContainer (json&& value)
    {
        keep (std::move (value));
        if (open_.empty())
            return &document[topKey];
        json& container = *open_.back();
        // In an array the new element is the last one; in an object it is the member named by the
        // key just read.
        return container.is_array() ? &container.back() : &container[objectKey];
    }

    bool weightsNotAList() { fail ("Model file: \"weights\" must be a list of numbers"); }

    // Only numbers directly inside the weights list (depth 2: the root object is 1, the list 2)
    // become floats; all others are handled like any scalar.
    bool number (double value, json&& asJson)
    {
        if (mode == Mode::weights && depth == 2)
        {
            // Checked before the push, so the list holds at most maxWeights (1 << 23) floats.
            if (weights.size() >= ModelFileLoader::maxWeights)
                fail ("Model file holds too many weights");
            // The bound is FLT_MAX, so a value such as 1e39 is refused rather than turning into an
            // infinite float; the weight number in the message counts from 1.
            if (! std::isfinite (value) || std::abs (value) > (double) FLT_MAX)
                fail ("Model file: weight " + std::to_string (weights.size() + 1) + " is not a finite 32-bit number");
            weights.push_back ((float) value);
            return true;
        }
        return scalar (std::move (asJson));
    }

    bool scalar (json&& value)
    {
        // A scalar at depth 0 means the document is a bare value, not an object.
        if (depth == 0)
            fail ("Model file is not a JSON object");
        switch (mode)
        {
            // weightsNext with a scalar means "weights" is not a list; weights mode here means a
            // text, boolean or null inside the list.
            case Mode::kept: keep (std::move (value)); break;
            case Mode::weightsNext: return weightsNotAList();
            case Mode::weights: fail ("Model file: weight " + std::to_string (weights.size() + 1) + " is not a number");
            case Mode::top:
            case Mode::skipped: break;
        }
        // A scalar at depth 1 completes a top-level value, so the next key starts from top.
        if (depth == 1)
            mode = Mode::top;
        return true;
    }

    bool open (json&& container)
    {
        const bool isArray = container.is_array();
        ++depth;
        // Depth 1 is the root: an object is accepted with nothing stored for it, an array root is
        // refused.
        if (depth == 1)
        {
            if (isArray)
                fail ("Model file is not a JSON object");
            return true;
        }
        switch (mode)
        {
            case Mode::kept: open_.push_back (keepContainer (std::move (container))); break;
            case Mode::weightsNext:
                if (! isArray)
                    return weightsNotAList();
                // Cleared so that a repeated "weights" key replaces the earlier list instead of
                // adding to it.
                weights.clear();
                mode = Mode::weights;
                break;
            // A container inside the weight list is refused like any other non-number element.
            case Mode::weights: fail ("Model file: weight " + std::to_string (weights.size() + 1) + " is not a number");
            case Mode::top:
            case Mode::skipped: break;
        }
        return true;
    }

    bool close()
    {
        --depth;
        // open_ is pushed only in kept mode, and the mode stays fixed until depth returns to 1, so
        // each pop here matches one push in open.
        if (mode == Mode::kept && ! open_.empty())
            open_.pop_back();
        // Closing back to depth 1 ends the top-level value.
        if (depth == 1)
            mode = Mode::top;
        return true;
    }

    json& document;
    std::vector<float>& weights;
    Mode mode = Mode::top;
    int depth = 0;
    std::string topKey, objectKey;
    std::vector<json*> open_;
    // Budgets used by keep and spendText; they run over all kept keys together, not per key.
    size_t keptValues = 0, keptText = 0;
};

int readInt (const json& object, const char* key, int lowest, int highest, const std::string& where)
{
    auto it = object.find (key);
    // A null value counts as missing.
    if (it == object.end() || it->is_null())
        fail (where + " lacks " + quoted (key));
    // Only JSON integers pass: 2.0 is refused.
    if (! it->is_number_integer())
        fail (where + ": " + quoted (key) + " must be an integer");
    const std::string range = where + ": " + quoted (key) + " must lie between " + std::to_string (lowest) + " and "
                              + std::to_string (highest);
    int64_t value = 0;
    // Non-negative integers are checked as unsigned first, so a value above the int64 range such
    // as 18446744073709551615 fails the bound instead of being read as a negative number.
    if (it->is_number_unsigned())
    {
        const uint64_t u = it->get<uint64_t>();
        if (u > (uint64_t) highest)
            fail (range);
        value = (int64_t) u;
    }
    else
        value = it->get<int64_t>();
    // Both bounds are inclusive: with 1 and 512, 0 fails and 512 passes.
    if (value < lowest || value > highest)
        fail (range);
    return (int) value;
}

bool readBool (const json& object, const char* key, const std::string& where, const bool* fallback = nullptr)
{
    auto it = object.find (key);
    // The fallback applies only when the key is absent; a present null or non-boolean always
    // fails, and without a fallback an absent key fails too.
    if (it == object.end() && fallback != nullptr)
        return *fallback;
    if (it == object.end() || ! it->is_boolean())
        fail (where + ": " + quoted (key) + " must be true or false");
    return it->get<bool>();
}

std::string readString (const json& object, const char* key, const std::string& where)
{
    auto it = object.find (key);
    if (it == object.end() || ! it->is_string())
        fail (where + ": " + quoted (key) + " must be a text");
    return it->get<std::string>();
}

std::vector<int> readIntList (const json& object, const char* key, int maxCount, int lowest, int highest,
                              const std::string& where)
{
    auto it = object.find (key);
    if (it == object.end() || ! it->is_array())
        fail (where + ": " + quoted (key) + " must be a list of integers");
    // An empty list is refused as well as one longer than maxCount.
    if (it->empty() || it->size() > (size_t) maxCount)
        fail (where + ": " + quoted (key) + " must hold 1 to " + std::to_string (maxCount) + " values");
    std::vector<int> result;
    for (auto& value : *it)
    {
        // Each element is wrapped in a one-member object so that readInt's type and range checks
        // apply to it unchanged.
        json holder = json::object();
        holder["v"] = value;
        result.push_back (readInt (holder, "v", lowest, highest, where + " " + quoted (key)));
    }
    return result;
}

NeuralEngine::Activation readActivation (const json& object, const std::string& where)
{
    auto it = object.find ("activation");
    // Checked before readString so an object or list gets this message instead of "must be a
    // text".
    if (it != object.end() && (it->is_object() || it->is_array()))
        fail (
            where
            + ": an activation given as an object or a list is a newer-format field that this player does not support");
    const auto name = readString (object, "activation", where);
    NeuralEngine::Activation activation;
    // Names must match activationFromName exactly, case included.
    if (! NeuralEngine::activationFromName (name, activation))
        fail (where + ": unknown activation \"" + name + "\"");
    return activation;
}

// Fields of newer file formats that change the math: such a file is refused, never played wrong.
void refuseFields (const json& object, std::initializer_list<const char*> keys, const std::string& where)
{
    // Presence alone refuses, even with a null value.
    for (auto* key : keys)
        if (object.contains (key))
            fail (where + " uses the newer-format field " + quoted (key) + ", which this player does not support");
}

void refuseChannelsOtherThanOne (const json& object, const std::string& where)
{
    for (auto* key : { "in_channels", "out_channels" })
    {
        auto it = object.find (key);
        // An absent key passes; a present one must be the integer 1, so 1.0 or "1" is refused.
        if (it != object.end() && ! (it->is_number_integer() && it->get<int64_t>() == 1))
            fail (where + " uses " + quoted (key) + " other than 1, which this player does not support");
    }
}

void checkCost (juce::int64 stateFloats, juce::int64 receptiveField, juce::int64 opsPerSample,
                juce::int64 prewarmSamples)
{
    // The pre-warm cost multiplies two int64 values, so it is formed in double and cannot
    // overflow.
    if (stateFloats > ModelFileLoader::maxStateFloats || receptiveField > ModelFileLoader::maxReceptiveField
        || opsPerSample > ModelFileLoader::maxOpsPerSample || (double) prewarmSamples * (double) opsPerSample > 1.7e10)
        fail ("The model is too large to run");
}

std::unique_ptr<NeuralEngine::Model> buildWaveNet (const json& config, const std::vector<float>& weights)
{
    const std::string where = "WaveNet configuration";
    refuseFields (config, { "condition_dsp", "slimmable" }, where);
    refuseChannelsOtherThanOne (config, where);
    // Unlike the fields passed to refuseFields, a "head" that is present but null is accepted.
    if (auto head = config.find ("head"); head != config.end() && ! head->is_null())
        fail (where + " uses the newer-format field \"head\", which this player does not support");
    // Only presence and type are checked; the scale the model uses is the last weight in the list.
    if (auto scale = config.find ("head_scale"); scale == config.end() || ! scale->is_number())
        fail (where + ": \"head_scale\" must be a number");

    auto layers = config.find ("layers");
    if (layers == config.end() || ! layers->is_array() || layers->empty()
        || layers->size() > (size_t) ModelFileLoader::maxLayerArrays)
        fail (where + ": \"layers\" must be a list of 1 to " + std::to_string (ModelFileLoader::maxLayerArrays)
              + " layer arrays");

    std::vector<NeuralEngine::LayerArrayConfig> arrays;
    // The receptive field starts at 1 for the current sample; each layer adds its look-back.
    juce::int64 stateFloats = 0, receptiveField = 1, ops = 0;
    // The default for "gated" when a layer array omits it.
    const bool notGated = false;
    for (size_t a = 0; a < layers->size(); ++a)
    {
        const auto& object = (*layers)[a];
        const std::string at = "WaveNet layer array " + std::to_string (a + 1);
        if (! object.is_object())
            fail (at + " must be an object");
        refuseFields (object,
                      { "head", "kernel_sizes", "bottleneck", "groups_input", "groups_input_mixin", "layer1x1",
                        "head1x1", "gating_mode", "secondary_activation", "conv_pre_film", "conv_post_film",
                        "input_mixin_pre_film", "input_mixin_post_film", "activation_pre_film", "activation_post_film",
                        "layer1x1_post_film", "head1x1_post_film", "slimmable" },
                      at);
        NeuralEngine::LayerArrayConfig c;
        const int maxC = ModelFileLoader::maxChannels;
        c.inputSize = readInt (object, "input_size", 1, maxC, at);
        c.conditionSize = readInt (object, "condition_size", 1, maxC, at);
        c.headSize = readInt (object, "head_size", 1, maxC, at);
        c.channels = readInt (object, "channels", 1, maxC, at);
        c.kernelSize = readInt (object, "kernel_size", 1, ModelFileLoader::maxKernelSize, at);
        c.dilations =
            readIntList (object, "dilations", ModelFileLoader::maxLayersPerArray, 1, ModelFileLoader::maxDilation, at);
        c.activation = readActivation (object, at);
        c.gated = readBool (object, "gated", at, &notGated);
        c.headBias = readBool (object, "head_bias", at);

        if (c.conditionSize != 1)
            fail (at + ": \"condition_size\" must be 1");
        // The arrays form a chain: the first takes the mono input, each later one takes the
        // channels of the one before as input and its head size as channels, and the last head
        // gives one output. Example: an array with 16 channels and head size 8 must be followed by
        // one with input_size 16 and channels 8.
        if (a == 0 && c.inputSize != 1)
            fail (at + ": \"input_size\" must be 1 (mono input)");
        if (a > 0 && c.inputSize != arrays.back().channels)
            fail (at + ": \"input_size\" must equal the channels of the array before");
        if (a > 0 && c.channels != arrays.back().headSize)
            fail (at + ": \"channels\" must equal the head size of the array before");
        if (a + 1 == layers->size() && c.headSize != 1)
            fail (at + ": the last array's \"head_size\" must be 1 (mono output)");

        // Each layer looks back (kernel - 1) x dilation samples: kernel 3 and dilation 512 add
        // 1024 to the receptive field and 1024 x C floats of history. Per-layer ops cover the
        // convolution, the 1x1 mix and the mixin and bias terms: C = 16, ungated, kernel 3 gives
        // 768 + 256 + 32 = 1056.
        const juce::int64 C = c.channels, Z = c.gated ? 2 * C : C;
        for (int d : c.dilations)
        {
            const juce::int64 lookback = (juce::int64) (c.kernelSize - 1) * d;
            receptiveField += lookback;
            stateFloats += C * lookback;
            ops += Z * C * c.kernelSize + C * C + 2 * Z;
        }
        // The rechannel and head products run once per array, not per layer.
        ops += C * c.inputSize + c.headSize * C;
        arrays.push_back (std::move (c));
    }
    // The pre-warm length passed is the receptive field, the length WaveNet pre-warms.
    checkCost (stateFloats, receptiveField, ops, receptiveField);
    return NeuralEngine::makeWaveNet (arrays, weights);
}

std::unique_ptr<NeuralEngine::Model> buildLstm (const json& config, const std::vector<float>& weights, double rate)
{
    const std::string where = "LSTM configuration";
    refuseChannelsOtherThanOne (config, where);
    const int layers = readInt (config, "num_layers", 1, ModelFileLoader::maxLstmLayers, where);
    // Range 1 to 1: only mono input is accepted.
    const int input = readInt (config, "input_size", 1, 1, where);
    const int hidden = readInt (config, "hidden_size", 1, ModelFileLoader::maxLstmHidden, where);
    const juce::int64 H = hidden;
    // Example: one layer, input 1, hidden 16 gives 4 x 16 x 17 = 1088 multiply-adds per sample.
    const juce::int64 ops = 4 * H * (input + H) + (juce::int64) (layers - 1) * 8 * H * H;
    // Half a second of samples at the file's rate (24000 at 48000 Hz), as Lstm pre-warms; with no
    // rate (-1), one sample.
    const juce::int64 prewarm = rate > 0 ? (juce::int64) (0.5 * rate) : 1;
    checkCost (0, 1, ops, prewarm);
    return NeuralEngine::makeLstm (layers, input, hidden, weights);
}

std::unique_ptr<NeuralEngine::Model> buildConvNet (const json& config, const std::vector<float>& weights)
{
    const std::string where = "ConvNet configuration";
    refuseFields (config, { "groups" }, where);
    refuseChannelsOtherThanOne (config, where);
    const int channels = readInt (config, "channels", 1, ModelFileLoader::maxChannels, where);
    const bool batchnorm = readBool (config, "batchnorm", where);
    const auto dilations =
        readIntList (config, "dilations", ModelFileLoader::maxConvNetBlocks, 1, ModelFileLoader::maxDilation, where);
    const auto activation = readActivation (config, where);
    juce::int64 receptiveField = 1, state = 0;
    // Each block has kernel 2, so it looks back exactly its dilation; the first block holds one
    // input channel, later ones hold channels. Example: channels 8 and dilations [1, 2, 4] give a
    // receptive field of 8 and 1 + 16 + 32 = 49 floats of history.
    for (size_t i = 0; i < dilations.size(); ++i)
    {
        receptiveField += dilations[i];
        state += (juce::int64) (i == 0 ? 1 : channels) * dilations[i];
    }
    const juce::int64 ops = (juce::int64) dilations.size() * 2 * channels * channels;
    checkCost (state, receptiveField, ops, receptiveField);
    return NeuralEngine::makeConvNet (channels, dilations, batchnorm, activation, weights);
}

std::unique_ptr<NeuralEngine::Model> buildLinear (const json& config, const std::vector<float>& weights)
{
    const std::string where = "Linear configuration";
    refuseFields (config, { "implementation" }, where);
    refuseChannelsOtherThanOne (config, where);
    // A Linear model is not passed to checkCost; its size is bounded by maxLinearTaps alone.
    const int taps = readInt (config, "receptive_field", 1, ModelFileLoader::maxLinearTaps, where);
    const bool bias = readBool (config, "bias", where);
    return NeuralEngine::makeLinear (taps, bias, weights);
}
} // namespace

//==============================================================================
ModelData ModelFileLoader::readModelFile (const juce::File& file)
{
    // A missing file has its own message, thrown without fail.
    if (! file.existsAsFile())
        throw std::runtime_error ("Config JSON doesn't exist!\n");
    // The size is checked before anything is read.
    if (file.getSize() > maxFileBytes)
        fail ("Model file is too large");

    // At most one byte past the bound is read, whatever the file's length says meanwhile.
    juce::MemoryBlock block;
    if (! NativePaths::readRegularFile (file, maxFileBytes, block))
        fail ("Model file cannot be read");
    return readModelBytes (static_cast<const char*> (block.getData()), block.getSize());
}

ModelData ModelFileLoader::readModelText (const std::string& text)
{
    return readModelBytes (text.data(), text.size());
}

ModelData ModelFileLoader::readModelBytes (const char* text, size_t size)
{
    // Checked again here because readModelText and direct callers reach this without
    // readModelFile.
    if ((juce::int64) size > maxFileBytes)
        fail ("Model file is too large");
    // Runs before the parser so that deep nesting or an oversized token never reaches it.
    checkStructure (text, size);

    // Starts as an empty object so the lookups below work even when the file holds none of the
    // kept keys.
    json document = json::object();
    ModelData data;
    ModelReader reader (document, data.weights);
    json::sax_parse (text, text + size, &reader);

    // version and architecture are required texts; config and metadata stay null in ModelData when
    // absent.
    data.version = readString (document, "version", "Model file");
    checkVersion (data.version);
    data.architecture = readString (document, "architecture", "Model file");
    if (auto it = document.find ("config"); it != document.end())
        data.config = std::move (*it);
    if (auto it = document.find ("metadata"); it != document.end())
        data.metadata = std::move (*it);

    if (auto it = document.find ("sample_rate"); it != document.end())
    {
        if (! it->is_number())
            fail ("Model file: \"sample_rate\" must be a number");
        const double rate = it->get<double>();
        // Inclusive range; when the key is absent, expectedSampleRate keeps -1.
        if (! (rate >= minSampleRate && rate <= maxSampleRate))
            fail ("Model file: unsupported sample rate (allowed: 8000 to 384000 Hz)");
        data.expectedSampleRate = rate;
    }
    return data;
}

// Reads weights from a document already held as JSON, with the same limits and checks as the
// streaming reader; the count limit is checked before reserve, so an oversized list allocates
// nothing.
std::vector<float> ModelFileLoader::readWeights (const json& document)
{
    std::vector<float> weights;
    auto it = document.find ("weights");
    if (it == document.end())
        return weights;
    if (! it->is_array())
        fail ("Model file: \"weights\" must be a list of numbers");
    if (it->size() > maxWeights)
        fail ("Model file holds too many weights");
    weights.reserve (it->size());
    for (auto& value : *it)
    {
        if (! value.is_number())
            fail ("Model file: weight " + std::to_string (weights.size() + 1) + " is not a number");
        const double w = value.get<double>();
        if (! std::isfinite (w) || std::abs (w) > (double) FLT_MAX)
            fail ("Model file: weight " + std::to_string (weights.size() + 1) + " is not a finite 32-bit number");
        weights.push_back ((float) w);
    }
    return weights;
}

void ModelFileLoader::splitVersion (const std::string& version, int& major, int& minor, int& patch)
{
    // Parts not reached stay -1.
    major = minor = patch = -1;
    int* parts[] = { &major, &minor, &patch };
    size_t start = 0;
    for (int i = 0; i < 3; ++i)
    {
        // The first two pieces end at a dot; the third runs to a newline or the end of the text.
        // Example: "0.5.4" gives 0, 5, 4; "1.2" gives 1, 2, -1; "1.x.3" gives 1, -1, -1.
        const size_t end = i < 2 ? version.find ('.', start) : version.find ('\n', start);
        const std::string piece = version.substr (start, end == std::string::npos ? std::string::npos : end - start);
        // At most nine digits, so stoi stays within the int range (999999999 fits).
        if (piece.empty() || piece.size() > 9 || piece.find_first_not_of ("0123456789") != std::string::npos)
            return;
        *parts[i] = std::stoi (piece);
        if (end == std::string::npos && i < 2)
            return;
        start = end + 1;
    }
}

void ModelFileLoader::checkVersion (const std::string& version)
{
    int major, minor, patch;
    splitVersion (version, major, minor, patch);
}

std::unique_ptr<NeuralEngine::Model> ModelFileLoader::buildModel (const ModelData& data)
{
    return buildModel (data, BuildOptions {});
}

std::unique_ptr<NeuralEngine::Model> ModelFileLoader::buildModel (const ModelData& data, const BuildOptions& options)
{
    checkVersion (data.version);

    bool hasLoudness = false;
    double loudness = 0.0;
    // metadata that is not an object, and a null loudness, are ignored.
    if (data.metadata.is_object())
        if (auto it = data.metadata.find ("loudness"); it != data.metadata.end() && ! it->is_null())
        {
            if (! it->is_number())
                fail ("Model metadata: \"loudness\" must be a number");
            loudness = it->get<double>();
            if (! std::isfinite (loudness))
                fail ("Model metadata: \"loudness\" must be finite");
            hasLoudness = true;
        }

    const auto& arch = data.architecture;
    // Checked before the config, so an unknown architecture gets this message whatever its config
    // holds.
    if (arch != "WaveNet" && arch != "LSTM" && arch != "ConvNet" && arch != "Linear")
        throw std::runtime_error ("Unrecognized architecture");
    if (! data.config.is_object())
        fail ("Model file: \"config\" must be an object");

    std::unique_ptr<NeuralEngine::Model> model;
    if (arch == "WaveNet")
        model = buildWaveNet (data.config, data.weights);
    else if (arch == "LSTM")
        model = buildLstm (data.config, data.weights, data.expectedSampleRate);
    else if (arch == "ConvNet")
        model = buildConvNet (data.config, data.weights);
    else
        model = buildLinear (data.config, data.weights);

    // Set before prepare, because prepare may pre-warm and Lstm sizes its pre-warm from this rate.
    model->expectedSampleRate = data.expectedSampleRate;
    if (hasLoudness)
        model->setLoudness (loudness);
    // Also set before prepare, which reads it.
    model->setPrewarmOnPrepare (options.prewarm);
    model->prepare (options.maxChunk);
    return model;
}
