// rig_resgen <resources folder>
// Writes the stand-in files of the embedded resource table: synthesized audio, pictures, the
// capture files, the capture pack and the default cabinet. Every run writes the same bytes.
// rig_resgen --captures <capture folder>: installs the base pack's captures as files.
#include "cabinet/CabFiles.h"
#include "tools/artkit/ArtKit.h"
#include "tools/resgen/Pictures.h"
#include "tools/resgen/Synth.h"
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <array>
#include <cmath>
#include <iostream>
#include <vector>

namespace
{
using namespace resgen;

// A microphone response: an impulse with the model's presence peak and roll-offs.
Samples microphoneResponse (int model, size_t length)
{
    // Starts from impulse (length) and runs three filters over it in order, each tuned by the
    // model index: model 2 gives 64 Hz, then 2700 Hz with gain 3.2, then 10800 Hz.
    Samples s = impulse (length);
    Biquad::make (1, 40.0 + 12.0 * model, 0.7, 0).run (s);
    // The model % 5 keeps this gain between 2.0 and 4.4; on the next line model % 7 makes models 7
    // to 10 reuse the offsets of models 0 to 3, so model 9 also lands on 10800 Hz.
    Biquad::make (2, 1800.0 + 450.0 * model, 1.1, 2.0 + 0.6 * (model % 5)).run (s);
    Biquad::make (0, 9000.0 + 900.0 * (model % 7), 0.7, 0).run (s);
    normalise (s, 0.9);
    return s;
}

// Each sample is artkit::Random::nextSigned scaled by level, so the seed fixes the whole sequence.
Samples whiteNoise (size_t length, juce::uint32 seed, double level)
{
    artkit::Random random (seed);
    Samples s (length);
    for (double& v : s)
        v = random.nextSigned() * level;
    return s;
}

Samples pinkNoise (size_t length, juce::uint32 seed)
{
    artkit::Random random (seed);
    Samples s (length);
    // Three one-pole smoothers of the same white input, each with its own decay, hold their state
    // across samples. Their sum plus a direct white part puts more energy at low frequencies.
    double b0 = 0, b1 = 0, b2 = 0;
    for (double& v : s)
    {
        const double white = random.nextSigned();
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        v = b0 + b1 + b2 + white * 0.1848;
    }
    // The summed filters can exceed the range of one white sample, so the result is brought to 0.5
    // by normalise.
    normalise (s, 0.5);
    return s;
}

// A plucked string (Karplus-Strong) as a guitar-like test input.
Samples pluck (double frequency, size_t length, juce::uint32 seed)
{
    artkit::Random random (seed);
    // The delay line holds one period of the string: round (sampleRate / frequency). At 48000 Hz a
    // 110 Hz pluck would give 436 samples.
    const auto period = (size_t) std::lround (sampleRate / frequency);
    // Filling the line with noise is the pluck; the loop below then recirculates it.
    Samples delay (period);
    for (double& v : delay)
        v = random.nextSigned();
    Samples s (length);
    for (size_t i = 0; i < length; ++i)
    {
        // The slot is read into s[i] before it is overwritten. The average with its neighbour
        // damps high harmonics faster than low ones, and the 0.996 factor loses a little energy on
        // every pass. The last slot's neighbour is slot 0, which this pass has already updated.
        const size_t k = i % period;
        const double next = delay[(k + 1) % period];
        s[i] = delay[k];
        delay[k] = 0.996 * 0.5 * (delay[k] + next);
    }
    normalise (s, 0.7);
    return s;
}

// Peak summary of a signal: magic "RPKN", then per block of 64 samples its maximum and minimum
// as 16-bit values, padded with zeros to the given size.
juce::MemoryBlock peakFile (const Samples& s, size_t size)
{
    juce::MemoryOutputStream out;
    // Header: 4 magic bytes, then the sample rate and the block length 64 as 32-bit ints, 12 bytes
    // in all.
    out.write ("RPKN", 4);
    out.writeInt ((int) sampleRate);
    out.writeInt (64);
    // Only whole 64-sample blocks are summarised, and a block is written only while its 4 bytes
    // still fit in size. For the 8192-sample pink noise and size 270, 64 blocks fit (12 + 256 =
    // 268 bytes), and the tail loop adds 2 zero bytes.
    for (size_t start = 0; start + 64 <= s.size() && out.getDataSize() + 4 <= size; start += 64)
    {
        // Starting at the opposite extremes lets the first sample of the block replace both.
        double high = -1.0, low = 1.0;
        for (size_t i = start; i < start + 64; ++i)
        {
            high = std::max (high, s[i]);
            low = std::min (low, s[i]);
        }
        out.writeShort ((short) std::lround (high * 32767.0));
        out.writeShort ((short) std::lround (low * 32767.0));
    }
    while (out.getDataSize() < size)
        out.writeByte (0);
    return out.getMemoryBlock();
}

// The info and settings trees go into a capture file as this XML text.
juce::String treeText (const juce::ValueTree& tree)
{
    return tree.toXmlString();
}

// The attributes of a capture's settings text, in reading order, and one capture's values of them.
const char* const settingNames[] = { "initialGainPosition",
                                     "maxGain",
                                     "capEnabled",
                                     "capFreq",
                                     "tonestackEnabled",
                                     "bpos",
                                     "mpos",
                                     "tpos",
                                     "inputTrimDB",
                                     "hasPoweramp",
                                     "powerampMax",
                                     "powerampBias",
                                     "powerampInit",
                                     "powerampCap",
                                     "compensation",
                                     "hasPresenceAndDepth",
                                     "presFreq",
                                     "depthFreq",
                                     "presMax",
                                     "depthMax" };

// values runs parallel to settingNames, and its length follows that array. So values[3] is
// capFreq, values[8] inputTrimDB and values[9] hasPoweramp, as basePackMembers relies on.
struct CaptureSettings
{
    // captureFile never reads name; it is only a pointer.
    const char* name;
    std::array<const char*, std::size (settingNames)> values;
    // Level of the post kernel. The capture amps play it without normalising: theirs are
    // measured so that a guitar DI at default settings comes out about 2 dB under its own RMS
    // level, as the other amps leave it.
    double postLevelDb = 0.0;
};

// A capture file: magic, info text, settings text, picture, kernel rate, value count and the
// interleaved kernels (pair i = post[L-1-i], pre[i]).
juce::MemoryBlock captureFile (const juce::ValueTree& info, const CaptureSettings& settings, const juce::Image& picture,
                               juce::uint32 seed)
{
    // Each attribute is stored as a string, in settingNames order.
    juce::ValueTree tree ("SnapshotSettings");
    for (size_t i = 0; i < settings.values.size(); ++i)
        tree.setProperty (settingNames[i], juce::String (settings.values[i]), nullptr);

    constexpr size_t kernelLength = 1024;
    Samples pre = impulse (kernelLength);
    Biquad::make (2, 700.0, 0.8, 3.0).run (pre);
    Biquad::make (0, 7000.0, 0.7, 0).run (pre);
    // The pre kernel is the same for every capture; only the post kernel depends on the seed and
    // on postLevelDb.
    normalise (pre, 0.966);
    Samples post = cabinetResponse (kernelLength, seed);
    // Scaling happens only for a nonzero level, so playerCapture's captures keep the kernel as
    // cabinetResponse made it. For Prosk, -21.1 dB multiplies every value by about 0.0881.
    if (settings.postLevelDb != 0.0)
        for (double& v : post)
            v *= juce::Decibels::decibelsToGain (settings.postLevelDb);

    juce::MemoryOutputStream out;
    // JUCE writes each string as UTF-8 followed by a zero byte, which ends each text field.
    out.writeString ("KVSnapshotv2");
    out.writeString (treeText (info));
    out.writeString (treeText (tree));
    const auto png = artkit::encodePng (picture);
    // The PNG is prefixed with its byte count, so a reader can skip it.
    out.writeInt ((int) png.getSize());
    out.write (png.getData(), png.getSize());
    out.writeInt ((int) sampleRate);
    // The count is of floats, not pairs: 2048 for 1024 pairs.
    out.writeInt ((int) (2 * kernelLength));
    for (size_t i = 0; i < kernelLength; ++i)
    {
        // post is written reversed: pair 0 is post[1023] with pre[0], and pair 1023 is post[0]
        // with pre[1023].
        out.writeFloat ((float) post[kernelLength - 1 - i]);
        out.writeFloat ((float) pre[i]);
    }
    return out.getMemoryBlock();
}

// The five capture amps (settings as their models fix them) and the capture player's own captures.
const CaptureSettings captureAmps[] = {
    { "Prosk",
      { "0.48", "38",    "1",   "7000", "1", "0.5", "0.5",   "0.5", "0",  "1",
        "16",   "0.115", "0.5", "120",  "1", "1",   "10000", "180", "12", "9" },
      -21.1 },
    { "Faldric",
      { "0.5", "10",  "1",   "6000", "1", "0.5", "0.5",   "0.5", "0", "1",
        "22",  "0.2", "0.5", "120",  "1", "1",   "10000", "120", "9", "6" },
      -23.1 },
    { "Wembrin",
      { "0.5", "25",    "1",   "7000", "1", "0.5", "0.5",   "0.5", "-6", "1",
        "12",  "0.081", "0.5", "22",   "1", "0",   "12000", "200", "6",  "6" },
      -28.4 },
    { "Cadrow",
      { "0.5", "23",  "1",   "8500", "1", "0.5", "0.5",  "0.5", "0", "1",
        "6",   "0.1", "0.5", "22",   "1", "1",   "7000", "220", "6", "7" },
      -27.5 },
    { "Imbrel",
      { "0.5", "18",  "1",   "7000", "1", "0.5", "0.5",  "0.5", "0", "1",
        "10",  "0.1", "0.5", "22",   "1", "1",   "6000", "200", "6", "6" },
      -25.4 },
};

// These are the defaults shared by the default capture and the base pack; only maxGain is a
// parameter. postLevelDb stays 0, so no scaling is applied.
CaptureSettings playerCapture (const char* name, const char* maxGain)
{
    return { name, { "0.5", maxGain, "1",   "8000", "1", "0.5", "0.5",  "0.5", "0", "1",
                     "10",  "0.1",   "0.5", "22",   "1", "1",   "8000", "150", "6", "6" } };
}

// The channel is stored twice, as channel and as cat. basePackMembers edits kind and cab after
// this.
juce::ValueTree captureInfo (const juce::String& name, const juce::String& channel)
{
    juce::ValueTree info ("Info");
    info.setProperty ("name", name, nullptr);
    info.setProperty ("author", "Rigmora", nullptr);
    info.setProperty ("amp", "Stand-in amp", nullptr);
    info.setProperty ("channel", channel, nullptr);
    info.setProperty ("cab", "Merrow 4x12", nullptr);
    info.setProperty ("mic", "Dynamic 57V", nullptr);
    info.setProperty ("kind", "Amp + Cab", nullptr);
    info.setProperty ("cat", channel, nullptr);
    info.setProperty ("extra", "Synthetic stand-in capture", nullptr);
    return info;
}

// The twenty captures of the base pack: five channels, four voicings each, every fifth one a
// head without cabinet. Settings vary with the voicing so the pack spans the amp core's range.
struct PackMember
{
    juce::String name;
    juce::MemoryBlock capture;
};

std::vector<PackMember> basePackMembers()
{
    const char* const channels[] = { "Clean", "Crunch", "Drive", "Lead", "High Gain" };
    const char* const maxGains[] = { "8", "18", "26", "32", "40" };
    const char* const caps[] = { "6000", "8000", "10000", "12000" };
    const char* const trims[] = { "0", "-3", "2", "-6" };
    std::vector<PackMember> members;
    // Each member takes the next seed, 31 through 50, so all twenty post kernels differ.
    juce::uint32 seed = 31;
    for (int c = 0; c < 5; ++c)
        for (int v = 0; v < 4; ++v)
        {
            const juce::String name = juce::String ("Base ") + channels[c] + " " + juce::String (v + 1);
            auto info = captureInfo (name, channels[c]);
            // The fourth voicing of each channel (v == 3) becomes a head: kind changes and cab is
            // emptied.
            const bool head = v == 3;
            info.setProperty ("kind", head ? "Amp Head" : "Amp + Cab", nullptr);
            if (head)
                info.setProperty ("cab", "", nullptr);
            // The name pointer is taken from the local name, which outlives this iteration's
            // captureFile call.
            CaptureSettings settings = playerCapture (name.toRawUTF8(), maxGains[c]);
            // Voicing v picks capFreq and inputTrimDB. Only the Clean channel turns hasPoweramp
            // off.
            settings.values[3] = caps[v];
            settings.values[8] = trims[v];
            settings.values[9] = c == 0 ? "0" : "1";
            members.push_back ({ name, captureFile (info, settings, resgen::drawCapturePicture (name, 64), seed++) });
        }
    return members;
}

// The base pack: its name, the member count and each member's size and bytes.
juce::MemoryBlock basePack()
{
    // Layout: the pack name as a zero-terminated string, an int64 member count, then per member an
    // int64 byte size followed by its bytes.
    juce::MemoryOutputStream pack;
    pack.writeString ("Base Pack");
    const auto members = basePackMembers();
    pack.writeInt64 ((juce::int64) members.size());
    for (const auto& member : members)
    {
        pack.writeInt64 ((juce::int64) member.capture.getSize());
        pack.write (member.capture.getData(), member.capture.getSize());
    }
    return pack.getMemoryBlock();
}

// The parent folder is created first. A file that already holds exactly these bytes is left
// untouched and counts as success; otherwise the result is that of replaceWithData.
bool save (const juce::File& file, const juce::MemoryBlock& data)
{
    file.getParentDirectory().createDirectory();
    if (file.existsAsFile())
    {
        juce::MemoryBlock old;
        if (file.loadFileAsData (old) && old == data)
            return true;
    }
    return file.replaceWithData (data.getData(), data.getSize());
}

// The index of each model is the number passed to microphoneResponse, so reordering this list
// changes every microphone response.
const char* const micModels[] = { "Condenser 87", "Condenser 414", "Condenser U47F", "Dynamic 7B",
                                  "Dynamic 57M",  "Dynamic 57V",   "Dynamic 421M",   "Dynamic 545",
                                  "Dynamic 906",  "Ribbon 121",    "Ribbon 160" };

// Only "icon" is drawn at 128 pixels; every other icon is 64.
const char* const iconNames[] = { "AmpIcon",        "MenuIcon",   "ArrowB",    "LegacyIcon",   "ModelShareIcon",
                                  "ArrowF",         "CabIcon",    "CogIcon",   "DownIcon",     "FadersIcon",
                                  "FolderBackIcon", "FolderIcon", "FXIcon",    "HelpIcon",     "HideIcon",
                                  "HQIcon",         "Icon45",     "IRLogo",    "JackIcon",     "MidiIcon",
                                  "PedalIcon",      "PhaseIcon",  "PowerIcon", "PowerIconOff", "PowerIconOrange",
                                  "SearchIcon",     "TunerIcon",  "WideIcon",  "icon" };
} // namespace

int main (int argc, char** argv)
{
    // Checked before the argc != 2 test, because this form takes three arguments.
    if (argc == 3 && juce::String (argv[1]) == "--captures")
    {
        // Installs the base pack's captures as files: <capture folder>/Base Pack/<name>.KVSnapshot.
        juce::ScopedJuceInitialiser_GUI juce;
        // A relative folder resolves against the working directory; the captures go one level
        // down, into Base Pack.
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]).getChildFile ("Base Pack");
        bool ok = folder.createDirectory().wasOk();
        // Because ok comes first in the &&, the first failure stops all later captures from being
        // written.
        for (const auto& member : basePackMembers())
            ok = ok && save (folder.getChildFile (member.name + ".KVSnapshot"), member.capture);
        if (! ok)
        {
            std::cerr << "rig_resgen: could not write the captures under " << folder.getFullPathName() << "\n";
            return 1;
        }
        std::cout << "rig_resgen: base pack captures written under " << folder.getFullPathName() << "\n";
        return 0;
    }
    if (argc != 2)
    {
        std::cerr << "usage: rig_resgen <resources folder> | rig_resgen --captures <capture folder>\n";
        return 2;
    }
    // JUCE stays initialised for the whole run, through all drawing and encoding.
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    bool ok = true;
    // saveIfChanged comes before && ok, so every file is still attempted after a failure, and ok
    // only records whether all of them succeeded.
    auto write = [&] (const juce::String& path, const juce::MemoryBlock& data)
    { ok = artkit::saveIfChanged (root.getChildFile (path), data) && ok; };

    // Audio
    const Samples pink = pinkNoise (8192, 7);
    write ("audio/maincab.wav", wavFile (cabinetResponse (4096, 1, levelled ({})), WavFormat::float32));
    write ("audio/default.wav", wavFile (cabinetResponse (8820, 2, levelled ({})), WavFormat::float32));
    write ("audio/in.wav", wavFile (pluck (110.0, 22050, 5), WavFormat::pcm16));
    write ("audio/pink.wav", wavFile (pink, WavFormat::float32));
    // The peak summary is cut to 270 bytes; the numbers are traced in peakFile.
    write ("audio/pink.wav.reapeaks", peakFile (pink, 270));
    write ("audio/White.wav", wavFile (whiteNoise (7600, 11, 0.5), WavFormat::float32));
    write ("audio/MIC45.wav", wavFile (
                                  []
                                  {
                                      Samples s = impulse (8820);
                                      Biquad::make (0, 4500.0, 0.6, 0).run (s);
                                      normalise (s, 0.9);
                                      return s;
                                  }(),
                                  WavFormat::pcm24));
    for (int m = 0; m < (int) std::size (micModels); ++m)
    {
        const juce::String model (micModels[m]);
        // Condenser 87 gets 882 samples, every other model 8820.
        const size_t length = model == "Condenser 87" ? 882 : 8820;
        write ("audio/mics/" + model + ".wav", wavFile (microphoneResponse (m, length), WavFormat::pcm24));
        // Audio names keep the spaces, but picture names drop them: "Condenser 87" becomes the
        // stem "Condenser87".
        const auto stem = model.removeCharacters (" ");
        write ("images/mics/" + stem + "Straight.png", artkit::encodePng (resgen::drawMicrophone (model, false)));
        write ("images/mics/" + stem + "Angled.png", artkit::encodePng (resgen::drawMicrophone (model, true)));
    }

    // Pictures
    for (auto* name : iconNames)
        write (juce::String ("images/icons/") + name + ".png",
               artkit::encodePng (resgen::drawIcon (name, juce::String (name) == "icon" ? 128 : 64)));
    write ("images/Speaker.png", artkit::encodePng (resgen::drawSpeaker (256)));

    // Captures
    for (const auto& amp : captureAmps)
        write (juce::String ("captures/") + amp.name + ".dv2",
               captureFile (juce::ValueTree ("Info"), amp, resgen::drawCapturePicture (amp.name, 24),
                            artkit::hashOf (amp.name)));
    // Unlike the five amp captures above, which have an empty Info tree, 24-pixel pictures and
    // seeds from hashOf (name), the default capture has full info, a 64-pixel picture, the fixed
    // seed 21 and maxGain 20.
    write ("captures/DefaultCapture.KVSnapshot",
           captureFile (captureInfo ("Default", "Crunch"), playerCapture ("Default", "20"),
                        resgen::drawCapturePicture ("Default", 64), 21));
    // The pack repeats the same twenty captures that --captures installs as separate files.
    write ("captures/Base Pack.SnapshotPack", basePack());

    // The default cabinet
    write ("cabs/Merrow 4x12.kvcab",
           CabFiles::writeKvcab (artkit::encodePng (resgen::drawCabinet (160, 4)),
                                 wavFile (cabinetResponse (8820, 3, levelled ({})), WavFormat::pcm24), 4));

    // ok is false if any write above failed; that ends the run with status 1.
    if (! ok)
    {
        std::cerr << "rig_resgen: could not write every file under " << root.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "rig_resgen: stand-ins written under " << root.getFullPathName() << "\n";
    return 0;
}
