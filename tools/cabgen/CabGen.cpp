// rig_cabgen <output folder>
// Writes the factory cabinet content of the shared data folder: "Cabs/" with the default cabinet
// "Merrow 4x12" (converted from the embedded one) and further cabinets and a pack in the current
// formats, and "IRs/" with impulse responses for the IR loader. Every run writes the same bytes.
#include "cabinet/CabFiles.h"
#include "tools/artkit/ArtKit.h"
#include "tools/resgen/Pictures.h"
#include "tools/resgen/Synth.h"
#include <juce_events/juce_events.h>
#include <iostream>

namespace
{
using resgen::CabinetVoice;

// One synthesised cabinet: the name is the file-name stem and pack member name, the label and
// speaker count go into the drawn picture, and the seed and voice drive the impulse-response
// synthesis.
struct FactoryCabinet
{
    const char* name;
    const char* label;
    int speakers;
    juce::uint32 seed;
    CabinetVoice voice;
};

// decay, high-pass, low resonance and gain, upper resonance and gain, low-pass
const FactoryCabinet cabinets[] = {
    { "Harlow 2x12", "HARLOW", 2, 41, { 220.0, 85.0, 120.0, 4.0, 2200.0, 5.0, 5600.0 } },
    { "Brisk 1x12", "BRISK", 1, 42, { 180.0, 95.0, 140.0, 3.0, 3000.0, 3.0, 6200.0 } },
    { "Tallow 4x10", "TALLOW", 4, 43, { 200.0, 80.0, 105.0, 5.0, 2900.0, 6.0, 7000.0 } },
    { "Oxmoor 1x15", "OXMOOR", 1, 44, { 320.0, 50.0, 80.0, 6.0, 1800.0, 2.0, 4200.0 } },
    { "Fenwick 6x10", "FENWICK", 6, 45, { 240.0, 70.0, 95.0, 4.5, 2500.0, 4.0, 6600.0 } },
};

// These are written only inside the "Factory Rooms" pack, never as separate cabinet or WAV files.
const FactoryCabinet packMembers[] = {
    { "Room A", "ROOM A", 2, 51, { 300.0, 70.0, 100.0, 5.0, 2400.0, 4.0, 5000.0 } },
    { "Room B", "ROOM B", 4, 52, { 360.0, 65.0, 90.0, 6.0, 2100.0, 3.0, 4600.0 } },
    { "Room C", "ROOM C", 1, 53, { 260.0, 90.0, 130.0, 3.5, 3200.0, 5.0, 6800.0 } },
};

constexpr int responseLength = 8820; // 200 ms at the synthesis rate

// Copies the synthesised samples into a one-channel buffer, converting each one to float; the
// buffer length equals the sample count.
juce::AudioBuffer<float> toBuffer (const resgen::Samples& samples)
{
    juce::AudioBuffer<float> buffer (1, (int) samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        buffer.setSample (0, (int) i, (float) samples[i]);
    return buffer;
}

// The voice is levelled before synthesis, and the recorded rate is the synthesis rate, so the WAV
// written from this cabinet carries that rate.
CabData makeCabinet (const FactoryCabinet& c)
{
    CabData cab;
    cab.picture = resgen::drawCabinet (160, c.speakers, c.label);
    cab.speakerCount = c.speakers;
    cab.impulseResponse = toBuffer (resgen::cabinetResponse (responseLength, c.seed, resgen::levelled (c.voice)));
    cab.irRate = (float) resgen::sampleRate;
    return cab;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: rig_cabgen <output folder>\n";
        return 2;
    }
    // Keeps JUCE's GUI side initialised for the drawing and font code. When it goes out of scope
    // it shuts JUCE down, which deletes objects registered for deletion at shutdown, such as the
    // shared typefaces.
    juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument resolves against the working directory.
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto cabs = root.getChildFile ("Cabs");
    const auto irs = root.getChildFile ("IRs");
    bool ok = true;

    // The default cabinet, in the current format.
    const auto merrow = CabFiles::readDefaultCab();
    // Stops with status 1, before writing anything, when the default cabinet has no samples.
    if (merrow.impulseResponse.getNumSamples() == 0)
    {
        std::cerr << "rig_cabgen: the default cabinet is not embedded\n";
        return 1;
    }
    // The call comes before "&& ok" so that every file is still attempted after an earlier
    // failure; with ok first, short-circuiting would skip the remaining writes.
    ok = artkit::saveIfChanged (cabs.getChildFile ("Merrow 4x12.kvcabnew"),
                                CabFiles::writeCabNew (merrow, "Merrow 4x12", "Merrow 4x12.kvcab"))
         && ok;
    // The rate is passed as an int, so any fraction is dropped.
    ok = artkit::saveIfChanged (irs.getChildFile ("Merrow 4x12.wav"),
                                CabFiles::responseToWav (merrow.impulseResponse, (int) merrow.irRate))
         && ok;

    for (const auto& c : cabinets)
    {
        const auto cab = makeCabinet (c);
        const juce::String name (c.name);
        ok = artkit::saveIfChanged (cabs.getChildFile (name + ".kvcabnew"),
                                    CabFiles::writeCabNew (cab, name, name + ".kvcab"))
             && ok;
        ok = artkit::saveIfChanged (irs.getChildFile (name + ".wav"),
                                    CabFiles::responseToWav (cab.impulseResponse, (int) cab.irRate))
             && ok;
    }

    juce::Array<CabFiles::PackMember> members;
    for (const auto& c : packMembers)
    {
        const juce::String name (c.name);
        // Each member holds its encoded cabinet bytes under a ".kvcab" name.
        members.add ({ name + ".kvcab", CabFiles::writeCabNew (makeCabinet (c), name, name + ".kvcab") });
    }
    ok = artkit::saveIfChanged (cabs.getChildFile ("Factory Rooms.kvcabpacknew"),
                                CabFiles::writeCabPackNew ("Factory Rooms: three synthetic stand-in cabinets", members))
         && ok;

    // This is reached only after every write was tried; the program exits with 1 if any write
    // failed, since 2 is used for bad usage.
    if (! ok)
    {
        std::cerr << "rig_cabgen: could not write every file under " << root.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "rig_cabgen: factory cabinets written under " << root.getFullPathName() << "\n";
    return 0;
}
