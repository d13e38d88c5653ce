// Writes the seed corpora of the fuzz targets: fuzz_seeds <folder> makes <folder>/<target>/.
#include "cabinet/CabFiles.h"
#include "tests/core_tools/ByteWriter.h"
#include "tests/testkit/SharedDataZip.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
juce::MemoryBlock tinyPng (juce::Colour colour)
{
    // The final argument clears the new image, and the `clear` call that follows then fills all
    // four pixels with the colour, so the PNG holds one flat colour.
    juce::Image image (juce::Image::ARGB, 2, 2, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return png.getMemoryBlock();
}

// A short two-channel response in the given audio format.
juce::MemoryBlock tinyResponse (juce::AudioFormat&& format, int bits = 16)
{
    // Sixty-four frames on two channels, with an impulse of 1 at frame 0 of channel 0 and -0.5 at
    // frame 3 of channel 1, so a reader that swaps or merges channels gives a different result.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 3, -0.5f);
    juce::MemoryBlock data;
    auto* stream = new juce::MemoryOutputStream (data, false);
    // The arguments are 44100 Hz, two channels, `bits` per sample (16 unless given), no metadata
    // and quality index 0.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, 44100.0, 2, bits, {}, 0));
    // When `createWriterFor` succeeds, the writer owns the stream. When it fails, the stream is
    // deleted here and the block stays empty.
    if (writer == nullptr)
        delete stream;
    else
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    // Destroying the writer finishes the file (its header sizes) inside `data`. It must happen
    // before `return`, which copies the block.
    writer.reset();
    return data;
}

// A ZIP archive of the named entries, in order.
juce::MemoryBlock zipOf (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
{
    // `zipOf` uses a fixed entry time and compression level 9, so the same entries give the same
    // archive bytes on every run.
    juce::ZipFile::Builder zip;
    for (const auto& [name, data] : entries)
        zip.addEntry (new juce::MemoryInputStream (data, true), 9, name, juce::Time (2020, 1, 1, 0, 0));
    juce::MemoryOutputStream out;
    zip.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

// Input of the response export target in its first form: channels, frames, rate, samples.
juce::MemoryBlock exportInput (int channels, int frames, double rate, std::initializer_list<float> samples)
{
    // The bytes match what `fuzz_response_export` reads in its first form. Byte 0 selects that
    // form, then come a channel byte, a 32-bit frame count, a 64-bit rate and the float samples.
    // The target fills channel by channel, so `exportInput(2, 4, ...)` needs eight floats, four
    // for channel 0 and then four for channel 1.
    juce::MemoryOutputStream out;
    out.writeByte (0);
    out.writeByte ((char) channels);
    out.writeInt (frames);
    out.writeDouble (rate);
    for (auto v : samples)
        out.writeFloat (v);
    return out.getMemoryBlock();
}

juce::MemoryBlock textOf (const char* text)
{
    // `strlen` leaves out the terminating zero, so the seed holds only the visible text.
    return juce::MemoryBlock (text, std::strlen (text));
}

void write (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& data)
{
    // The folder is created on every call, so each corpus folder exists before its first seed is
    // written.
    folder.createDirectory();
    folder.getChildFile (name).replaceWithData (data.getData(), data.getSize());
}
} // namespace

int main (int argc, char** argv)
{
    // Exactly one argument, the output folder, is accepted. Anything else exits with 2 and writes
    // nothing.
    if (argc != 2)
        return 2;
    // A relative argument is resolved against the working directory.
    const juce::File root = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto red = tinyPng (juce::Colours::red);

    const auto icons = root.getChildFile ("fuzz_icon_cache");
    write (icons, "v3",
           ByteWriter()
               .string ("cachev3")
               .string ("a:x,y;")
               .int32 (2)
               .cacheEntry ("one", "t", 1, red)
               .cacheEntry ("two", "", 2, {})
               .block());
    write (icons, "v4",
           ByteWriter()
               .string ("cachev4")
               .string ("k:p;")
               .string ("e1,e2")
               .int32 (1)
               .cacheEntry ("icon", "text", 7, red)
               .block());

    const auto packs = root.getChildFile ("fuzz_cab_pack_index");
    // One pack has two members and one pack has none, so the index reader sees a member list and
    // an empty one.
    write (packs, "two",
           buildCabPack ("Pack", { { "a", "<Cab3D name=\"A\" mic=\"2\"><PARAM id=\"x\" value=\"1\"/></Cab3D>" },
                                   { "b", "<Cab3D name=\"B\"/>" } }));
    write (packs, "empty", buildCabPack ("Empty", {}));

    const auto archive = root.getChildFile ("fuzz_graphics_store");
    // Each record is a name, a 64-bit length and that many bytes. `Broken.png` holds three bytes
    // that are no PNG, so the picture decoder must refuse it while the record itself stays within
    // the archive.
    write (archive, "two",
           ByteWriter()
               .string ("Knob.png")
               .int64 ((juce::int64) red.getSize())
               .bytes (red)
               .string ("Broken.png")
               .int64 (3)
               .bytes ("abc", 3)
               .block());
    // A 2 x 1 GIF (red, blue) with a graphics control block making colour 1 transparent.
    const juce::uint8 gif[] = { 'G', 'I', 'F', '8',  '9',  'a',  2, 0, 1, 0,    0x80, 0, 0,    0xff, 0,
                                0,   0,   0,   0xff, 0x21, 0xf9, 4, 1, 0, 0,    1,    0, 0x2c, 0,    0,
                                0,   0,   2,   0,    1,    0,    0, 2, 2, 0x44, 0x0a, 0, 0x3b };
    // The length is taken from `sizeof`, so the record covers the GIF bytes exactly.
    write (archive, "gif",
           ByteWriter().string ("Spot.gif").int64 ((juce::int64) sizeof (gif)).bytes (gif, sizeof (gif)).block());
    // First byte 0: an older state; 1: an impulse-response file.
    const auto legacy = root.getChildFile ("fuzz_legacy_import");
    juce::XmlElement state ("Doravo2");
    // Child states are stored as XML text inside attributes. One of them is the word "null", which
    // is not XML. The two cabinet attributes give a pack path with a suffix and a plain file path.
    state.setAttribute ("AmpData", "<Grallow os=\"1\"><PARAM id=\"gain\" value=\"5\"/></Grallow>");
    state.setAttribute ("PedalData0", "<Ossiter/>");
    state.setAttribute ("PedalData1", "null");
    state.setAttribute ("FXData0", "<Delay/>");
    state.setAttribute ("CabL", "/packs/a.kvcabpack;*_Zm");
    state.setAttribute ("CabR", "/irs/missing.wav");
    state.setAttribute ("MicL", "SC-57");
    state.setAttribute ("ampOn", 1);
    // Five `PARAM` children, each with the value 0.5.
    for (const auto* id : { "outVolume", "cabMix", "cabLDistance", "cabPhase", "is45R" })
    {
        auto* param = state.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", "0.5");
    }
    const auto text = state.toString();
    // Leading byte 0 is even, so the target parses the rest as state text. Bytes 1 in the next two
    // seeds are odd and select the impulse-response branch.
    write (legacy, "state", ByteWriter().bytes ("\0", 1).bytes (text.toRawUTF8(), text.getNumBytesAsUTF8()).block());
    write (legacy, "wav", ByteWriter().bytes ("\1", 1).bytes (tinyResponse (juce::WavAudioFormat())).block());
    write (legacy, "aiff", ByteWriter().bytes ("\1", 1).bytes (tinyResponse (juce::AiffAudioFormat())).block());

    // Cabinet files: a container, a ZIP pack of it, a current cabinet and a current pack.
    juce::Image cabPicture (juce::Image::RGB, 8, 8, true);
    const auto container = CabFiles::writeKvcab (red, tinyResponse (juce::WavAudioFormat()), 2);
    write (root.getChildFile ("fuzz_cab_container"), "cab", container);
    {
        juce::ZipFile::Builder zip;
        // The same container is stored once uncompressed (level 0) and once deflated (level 9)
        // under a subfolder. Both copies have the same file name, which is also the name the pack
        // targets append to the pack path.
        zip.addEntry (new juce::MemoryInputStream (container, true), 0, "Room A.kvcab", juce::Time (2020, 1, 1, 0, 0));
        zip.addEntry (new juce::MemoryInputStream (container, true), 9, "Sub/Room A.kvcab",
                      juce::Time (2020, 1, 1, 0, 0));
        juce::MemoryOutputStream out;
        zip.writeToStream (out, nullptr);
        write (root.getChildFile ("fuzz_cab_zip_pack"), "pack", out.getMemoryBlock());
    }
    CabData cab;
    cab.picture = cabPicture;
    cab.speakerCount = 4;
    // The response has one channel of 16 samples. `fuzz_cab_new` traps if the samples times 4
    // exceed the file size, and this image stays below that bound.
    cab.impulseResponse.setSize (1, 16);
    cab.impulseResponse.clear();
    cab.impulseResponse.setSample (0, 0, 1.0f);
    cab.irRate = 44100.0f;
    const auto image = CabFiles::writeCabNew (cab, "Room A", "Room A.kvcab");
    write (root.getChildFile ("fuzz_cab_new"), "cab", image);
    juce::Array<CabFiles::PackMember> members;
    // Both pack members share one image, so they differ only in name.
    members.add ({ "Room A.kvcab", image });
    members.add ({ "Room B.kvcab", image });
    write (root.getChildFile ("fuzz_cab_pack_new"), "pack", CabFiles::writeCabPackNew ("info", members));

    // A capture pack of two members replacing the scratch folder's "Blues", one of one member.
    write (root.getChildFile ("fuzz_capture_pack"), "two-members",
           ByteWriter().string ("Blues").int64 (2).int64 (14).bytes ("KVSnapshotv2ab", 14).int64 (0).block());
    // The name "Jazz" is not in the scratch capture folder that `fuzz_capture_pack` prepares, so
    // this seed installs a new pack beside "Blues" instead of replacing it.
    write (root.getChildFile ("fuzz_capture_pack"), "one-member",
           ByteWriter().string ("Jazz").int64 (1).int64 (1).bytes ("j", 1).block());

    const auto audio = root.getChildFile ("fuzz_audio_decode");
    write (audio, "wav", tinyResponse (juce::WavAudioFormat()));
    // Sixteen- and 24-bit WAV and FLAC, plus AIFF, so the decoder target starts from each format
    // and sample width.
    write (audio, "wav24", tinyResponse (juce::WavAudioFormat(), 24));
    write (audio, "aiff", tinyResponse (juce::AiffAudioFormat()));
    write (audio, "flac", tinyResponse (juce::FlacAudioFormat()));
    write (audio, "flac24", tinyResponse (juce::FlacAudioFormat(), 24));

    // Old pack conversion: folders in the archive, one file name in two folders, and entries
    // that all point at one small FLAC-voiced cabinet decoding to the longest response (the
    // decoded total passes the pack's bound long before the last one).
    const auto convert = root.getChildFile ("fuzz_cab_convert");
    write (convert, "folders",
           zipOf (
               { { "INFO.TXT", textOf ("Rooms") }, { "Cabs/Room A.kvcab", container }, { "Top.kvcab", container } }));
    // A third entry with a numbered name sits beside the two folders that both hold "Room.kvcab".
    write (convert, "same-name",
           zipOf ({ { "A/Room.kvcab", container }, { "B/Room.kvcab", container }, { "Room (2).kvcab", container } }));
    {
        // 1 << 20 is 1,048,576 frames, about 21.8 s at 48 kHz. All of them are silent except the
        // first, so FLAC stores them in few bytes.
        juce::AudioBuffer<float> longest (1, 1 << 20);
        longest.clear();
        longest.setSample (0, 0, 1.0f);
        juce::MemoryBlock flac;
        {
            auto* stream = new juce::MemoryOutputStream (flac, false);
            std::unique_ptr<juce::AudioFormatWriter> writer (
                juce::FlacAudioFormat().createWriterFor (stream, 48000.0, 1, 16, {}, 0));
            writer->writeFromAudioSampleBuffer (longest, 0, longest.getNumSamples());
        }
        const auto bomb = CabFiles::writeKvcab (red, flac, 1);
        juce::ZipFile::Builder zip;
        zip.addEntry (new juce::MemoryInputStream (bomb, true), 0, "A.kvcab", juce::Time (2020, 1, 1, 0, 0));
        juce::MemoryOutputStream one;
        zip.writeToStream (one, nullptr);
        // `sharedDataZip` writes 40 entries that all refer to the bytes of the single member.
        write (convert, "shared-flac-entries", testkit::sharedDataZip (one.getMemoryBlock(), 40));
        // About 6 KB: as many entries as fit, all over the one member's bytes.
        const auto entries = (int) ((6144 - one.getDataSize()) / (46 + 11));
        write (convert, "overlapping-members", testkit::sharedDataZip (one.getMemoryBlock(), entries));
    }

    // Response export: rates that are no number, too large or negative, samples that are no
    // number, too many channels; and a current cabinet.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto exportSeeds = root.getChildFile ("fuzz_response_export");
    write (exportSeeds, "plain", exportInput (2, 4, 48000.0, { 1.0f, 0.5f, -0.25f, 0.0f, 0.1f, 0.2f, 0.3f, 0.4f }));
    write (exportSeeds, "nan-rate", exportInput (1, 2, nan, { 1.0f, 0.5f }));
    // 1e300 still fits a double but is far beyond any audio rate.
    write (exportSeeds, "huge-rate", exportInput (1, 2, 1e300, { 1.0f, 0.5f }));
    write (exportSeeds, "negative-rate", exportInput (1, 2, -44100.0, { 1.0f, 0.5f }));
    write (exportSeeds, "nan-samples",
           exportInput (1, 3, 44100.0,
                        { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.5f }));
    // The target takes the channel byte modulo 10, so nine channels is the most the first form can
    // ask for.
    write (exportSeeds, "nine-channels", exportInput (9, 1, 44100.0, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    // Any nonzero first byte selects the cabinet branch, which exports the response of the
    // current-cabinet image at the cabinet's own rate.
    write (exportSeeds, "cabinet", ByteWriter().bytes ("\1", 1).bytes (image).block());

    // User folder lists: a plain one, one with a document type line, a Latin-1 path, a path
    // holding the UTF-8 bytes of a character of the range that stands for single bytes.
    const auto lists = root.getChildFile ("fuzz_user_folder_list");
    write (lists, "plain",
           textOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Folders>\r\n  <IR name=\"Amps\" "
                   "path=\"/home/a/Amps\"/>\r\n"
                   "  <IR name=\"Caf&#233;\" path=\"/home/a/Caf&#233;\"/>\r\n</Folders>\r\n"));
    write (lists, "doctype",
           textOf (
               "<?xml version=\"1.0\"?>\n<!DOCTYPE Folders>\n<Folders><IR path=\"/a\"/><IR path=\"/b\"/></Folders>\n"));
    // The `\xe9` bytes stand alone, so this text is not valid UTF-8. An element other than `IR`
    // sits among the entries.
    write (lists, "latin1",
           textOf ("<Folders>\n<IR name=\"caf\xe9\" path=\"/home/a/caf\xe9\"/>\n<Other/>\n</Folders>"));
    // The second entry's path has no leading slash.
    write (lists, "high-range",
           textOf ("<Folders><IR path=\"/x\xf4\x8f\xbe\x80y\"/><IR path=\"relative\"/></Folders>"));
    // The root element is not `Folders`, although it holds an `IR` entry.
    write (lists, "foreign", textOf ("<Other><IR path=\"/x\"/></Other>"));
    return 0;
}
