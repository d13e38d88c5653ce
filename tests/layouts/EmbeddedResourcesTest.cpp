// The embedded resource table: its entries, symbol names and lookups, and the stand-in files it
// carries (audio formats, capture and cabinet containers, pictures).
#include "tests/testkit/ModelDocuments.h"
#include "tests/layouts/EmbeddedDocuments.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>
#include <cstring>

namespace
{
// Every file name of the table, in table order: entry i here must equal fileNames[i] and produce
// resourceNames[i], so adding or moving a resource means editing this list at the same position.
// "CHORUS.xml" appears twice, and the second occurrence is the one that gets the symbol
// "CHORUS_xml2".
const char* const expectedFileNames[] = {
    "Base Pack.SnapshotPack",
    "DefaultCapture.KVSnapshot",
    "maincab.wav",
    "Nunito-Regular.ttf",
    "Ubuntu-M.ttf",
    "Prosk.dv2",
    "Prosk.xml",
    "Faldric.dv2",
    "Faldric.xml",
    "Wembrin.dv2",
    "Wembrin.xml",
    "Cadrow.dv2",
    "Cadrow.xml",
    "Imbrel.dv2",
    "Imbrel.xml",
    "in.wav",
    "Torbek.xml",
    "Kettrix.xml",
    "Oskerin.xml",
    "THRENNIC.xml",
    "RUDODA.xml",
    "VaylithGUI.xml",
    "GRALLOW.xml",
    "PINDLEWICK.xml",
    "SELTHARN.xml",
    "DRAVOK.xml",
    "ZentorGUI.xml",
    "PELLIARD.xml",
    "QUENLOW.xml",
    "TollickGUI.xml",
    "DORAVOCLASSIC.xml",
    "Yolvek.xml",
    "TARQUESS.xml",
    "SYBRAND.xml",
    "Brindor.xml",
    "Ammerlin.xml",
    "KVVERB.xml",
    "CHORUS.xml",
    "COMPRESSOR.xml",
    "COMPRESSORRED.xml",
    "DELAY.xml",
    "VANTREL.xml",
    "GEQ.xml",
    "EVRAND.xml",
    "CabComponents.xml",
    "MainComponents.xml",
    "CHORUS.xml",
    "PLEVIN.xml",
    "Dorrit.xml",
    "Brossel.xml",
    "SPINDREL.xml",
    "OSSITER.xml",
    "OSSITERX.xml",
    "GADDLE.xml",
    "QUORREL.xml",
    "YALLOWER.xml",
    "TREMOLO.xml",
    "WAH.xml",
    "parameters.xml",
    "Condenser87Angled.png",
    "Condenser87Straight.png",
    "Condenser414Angled.png",
    "Condenser414Straight.png",
    "CondenserU47FAngled.png",
    "CondenserU47FStraight.png",
    "Dynamic7BAngled.png",
    "Dynamic7BStraight.png",
    "Dynamic57MAngled.png",
    "Dynamic57MStraight.png",
    "Dynamic57VAngled.png",
    "Dynamic57VStraight.png",
    "Dynamic421MAngled.png",
    "Dynamic421MStraight.png",
    "Dynamic545Angled.png",
    "Dynamic545Straight.png",
    "Dynamic906Angled.png",
    "Dynamic906Straight.png",
    "Ribbon121Angled.png",
    "Ribbon121Straight.png",
    "Ribbon160Angled.png",
    "Ribbon160Straight.png",
    "Speaker.png",
    "Condenser 87.wav",
    "Condenser 414.wav",
    "Condenser U47F.wav",
    "Dynamic 7B.wav",
    "Dynamic 57M.wav",
    "Dynamic 57V.wav",
    "Dynamic 421M.wav",
    "Dynamic 545.wav",
    "Dynamic 906.wav",
    "Ribbon 121.wav",
    "Ribbon 160.wav",
    "Merrow 4x12.kvcab",
    "MIC45.wav",
    "pink.wav",
    "pink.wav.reapeaks",
    "White.wav",
    "default.wav",
    "AmpIcon.png",
    "MenuIcon.png",
    "ArrowB.png",
    "LegacyIcon.png",
    "ModelShareIcon.png",
    "ArrowF.png",
    "CabIcon.png",
    "CogIcon.png",
    "DownIcon.png",
    "FadersIcon.png",
    "FolderBackIcon.png",
    "FolderIcon.png",
    "FXIcon.png",
    "HelpIcon.png",
    "HideIcon.png",
    "HQIcon.png",
    "Icon45.png",
    "IRLogo.png",
    "JackIcon.png",
    "MidiIcon.png",
    "PedalIcon.png",
    "PhaseIcon.png",
    "PowerIcon.png",
    "PowerIconOff.png",
    "PowerIconOrange.png",
    "SearchIcon.png",
    "TunerIcon.png",
    "WideIcon.png",
    "icon.png",
};

// Symbol name of a file name: blanks and dots become "_", "-" is dropped, a leading digit gets a
// leading "_", and a name that an earlier entry already has gets "2" appended.
juce::String symbolNameFor (const juce::String& fileName, const juce::StringArray& earlier)
{
    // Blanks and dots are replaced before "-" is removed. For example, "Nunito-Regular.ttf" first
    // becomes "Nunito-Regular_ttf" and then "NunitoRegular_ttf".
    auto symbol = fileName.replaceCharacters (" .", "__").removeCharacters ("-");
    // The emptiness check means an empty name is never indexed. For example, "3D.png" becomes
    // "3D_png" and then "_3D_png".
    if (symbol.isNotEmpty() && juce::CharacterFunctions::isDigit (symbol[0]))
        symbol = "_" + symbol;
    // Only an exact match with an earlier symbol counts, and a single "2" is appended. The second
    // "CHORUS.xml" meets "CHORUS_xml" in the list and becomes "CHORUS_xml2".
    if (earlier.contains (symbol))
        symbol << "2";
    return symbol;
}

// The entry is looked up by file name, so of two entries with the same name this returns the first
// in table order. An unknown name gives an empty block. A found entry is copied into the returned
// block.
juce::MemoryBlock resource (const char* fileName)
{
    // The pair holds the entry's data pointer and its size in bytes.
    const auto [data, size] = EmbeddedResources::findByFilename (fileName);
    if (data == nullptr)
        return {};
    return { data, (size_t) size };
}

// The stream owns its copy of the block, and the reader is told to delete the stream, so the
// returned reader is the only owner. createReaderFor returns null when the bytes are not WAV data,
// which is why the tests assert on null.
std::unique_ptr<juce::AudioFormatReader> wavReader (const char* fileName)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (
        wav.createReaderFor (new juce::MemoryInputStream (resource (fileName), true), true));
}

// Reads the fields of a capture file up to the kernel header.
struct CaptureHeader
{
    // These are three zero-terminated texts in file order: a magic word, then the Info tree and
    // the SnapshotSettings tree as XML.
    juce::String magic, info, settings;
    // pictureSize is the byte count of the picture that directly follows it. kernelRate and
    // valueCount are the two ints read after the picture.
    int pictureSize = 0, kernelRate = 0, valueCount = 0;
    juce::MemoryBlock picture;
    // This is every byte left after valueCount. The capture tests expect valueCount four-byte
    // values here: 2048 × 4 = 8192.
    size_t kernelBytes = 0;
};

// The read order is the file layout, since each field starts where the previous one ended. Reading
// a field out of order shifts every field after it. readString stops at a zero byte, and readInt
// takes four little-endian bytes.
CaptureHeader readCapture (const juce::MemoryBlock& bytes)
{
    // false means the stream reads the caller's block in place, so the block must outlive the
    // stream. It does, because both live only within this call.
    juce::MemoryInputStream in (bytes, false);
    CaptureHeader h;
    h.magic = in.readString();
    h.info = in.readString();
    h.settings = in.readString();
    h.pictureSize = in.readInt();
    in.readIntoMemoryBlock (h.picture, h.pictureSize);
    h.kernelRate = in.readInt();
    h.valueCount = in.readInt();
    // The kernel is not parsed here; only its byte count is kept.
    h.kernelBytes = (size_t) in.getNumBytesRemaining();
    return h;
}
} // namespace

TEST (EmbeddedResources, TableHoldsTheFilesInOrderWithRuleBasedSymbolNames)
{
    // The table must hold exactly 128 entries.
    ASSERT_EQ (EmbeddedResources::resourceCount, 128);
    // This keeps expectedFileNames the same length as the table, so indexing it by i below stays
    // in range.
    ASSERT_EQ ((int) std::size (expectedFileNames), 128);

    // Symbols are collected in table order, so the duplicate rule for entry i sees only the
    // entries before it, just as the table generator does.
    juce::StringArray earlier;
    for (int i = 0; i < EmbeddedResources::resourceCount; ++i)
    {
        SCOPED_TRACE (expectedFileNames[i]);
        EXPECT_STREQ (EmbeddedResources::fileNames[i], expectedFileNames[i]);
        const auto symbol = symbolNameFor (expectedFileNames[i], earlier);
        EXPECT_EQ (juce::String (EmbeddedResources::resourceNames[i]), symbol);
        earlier.add (symbol);

        // Mapping the symbol back must give the file name, including for the second "CHORUS.xml".
        EXPECT_STREQ (EmbeddedResources::getOriginalFilename (EmbeddedResources::resourceNames[i]),
                      expectedFileNames[i]);
        // Starting at -1 means a lookup that never writes the size fails the EXPECT_GT below.
        int size = -1;
        const char* data = EmbeddedResources::getNamedResource (EmbeddedResources::resourceNames[i], size);
        ASSERT_NE (data, nullptr);
        EXPECT_GT (size, 0);
        // Reading data[size] looks at the byte just past the entry. The table keeps a zero there,
        // which is what lets EmbeddedDocuments compare strlen with the size.
        EXPECT_EQ (data[size], 0) << "every entry is followed by a zero byte";
    }
}

TEST (EmbeddedResources, SymbolNameRule)
{
    // Each case pairs a file name with the symbol the rule must give it. The pairs cover a blank,
    // a dash, two dots, a digit inside the name and a leading digit.
    const std::pair<const char*, const char*> cases[] = {
        { "Condenser 87.wav", "Condenser_87_wav" },
        { "Nunito-Regular.ttf", "NunitoRegular_ttf" },
        { "pink.wav.reapeaks", "pink_wav_reapeaks" },
        { "Base Pack.SnapshotPack", "Base_Pack_SnapshotPack" },
        { "Merrow 4x12.kvcab", "Merrow_4x12_kvcab" },
        { "in.wav", "in_wav" },
        { "3D.png", "_3D_png" },
    };
    for (const auto& [file, symbol] : cases)
        EXPECT_EQ (symbolNameFor (file, {}), symbol) << file;
    // A name already in the earlier list gets "2" appended.
    EXPECT_EQ (symbolNameFor ("CHORUS.xml", { "CHORUS_xml" }), "CHORUS_xml2");

    // These symbols are real table entries, so they must also map back to their file names.
    // "3D.png" is only an example of the rule and is not in the table.
    for (const auto& [file, symbol] : cases)
        if (juce::String (file) != "3D.png")
            EXPECT_STREQ (EmbeddedResources::getOriginalFilename (symbol), file);
}

TEST (EmbeddedResources, LookupBySymbolName)
{
    int size = -1;
    // Resetting size to -1 between the two calls shows that each failed lookup itself wrote the 0.
    EXPECT_EQ (EmbeddedResources::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    size = -1;
    EXPECT_EQ (EmbeddedResources::getNamedResource ("", size), nullptr);
    EXPECT_EQ (size, 0);

    int inSize = 0;
    const char* in = EmbeddedResources::getNamedResource ("in_wav", inSize);
    ASSERT_NE (in, nullptr);
    // Lookup returns the table's own pointer, the same address as the generated in_wav symbol, not
    // a copy.
    EXPECT_EQ (in, EmbeddedResources::in_wav);
    EXPECT_EQ (inSize, EmbeddedResources::in_wavSize);

    // Names are case-sensitive, and file names are not symbol names.
    EXPECT_EQ (EmbeddedResources::getNamedResource ("In_wav", size), nullptr);
    // The file name "in.wav" is not a symbol, so lookup by symbol must not find it.
    EXPECT_EQ (EmbeddedResources::getNamedResource ("in.wav", size), nullptr);
    EXPECT_EQ (EmbeddedResources::getOriginalFilename ("in.wav"), nullptr);
    EXPECT_EQ (EmbeddedResources::getOriginalFilename ("In_wav"), nullptr);
    EXPECT_EQ (EmbeddedResources::getOriginalFilename (nullptr), nullptr);

    // Only the 31-hash of the name is compared, over bytes taken as signed: other texts with the
    // hash of "in_wav" find the same entry ("in_{" and the bytes 0xE9 0xFA only when signed).
    for (const char* twin : { "in_wbW", "in_{\xE9\xFA" })
    {
        // size is reset to 0 for each twin, so matching inSize proves this lookup wrote it.
        size = 0;
        EXPECT_EQ (EmbeddedResources::getNamedResource (twin, size), in) << twin;
        EXPECT_EQ (size, inSize);
    }
}

TEST (EmbeddedResources, LookupByFileNameFindsTheFirstEntry)
{
    int firstSize = 0, secondSize = 0;
    // The two entries that share the file name "CHORUS.xml" are reached through their two symbols.
    const char* first = EmbeddedResources::getNamedResource ("CHORUS_xml", firstSize);
    const char* second = EmbeddedResources::getNamedResource ("CHORUS_xml2", secondSize);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // Their texts differ, so these are two separate entries and not one entry with two names.
    EXPECT_NE (juce::String::fromUTF8 (first, firstSize), juce::String::fromUTF8 (second, secondSize));
    EXPECT_STREQ (EmbeddedResources::getOriginalFilename ("CHORUS_xml"), "CHORUS.xml");
    EXPECT_STREQ (EmbeddedResources::getOriginalFilename ("CHORUS_xml2"), "CHORUS.xml");

    // findByFilename scans in table order and returns the first match. That is the entry behind
    // "CHORUS_xml", with its pointer and size.
    const auto found = EmbeddedResources::findByFilename ("CHORUS.xml");
    EXPECT_EQ (found.first, first);
    EXPECT_EQ (found.second, firstSize);

    EXPECT_NE (EmbeddedResources::findByFilename ("MIC45.wav").first, nullptr);
    // File names are matched case-sensitively.
    EXPECT_EQ (EmbeddedResources::findByFilename ("mic45.wav").first, nullptr);
    // A symbol name is not a file name, so it is not found here.
    EXPECT_EQ (EmbeddedResources::findByFilename ("MIC45_wav").first, nullptr);
    // An empty name finds nothing and reports size 0.
    EXPECT_EQ (EmbeddedResources::findByFilename ("").second, 0);
}

TEST (EmbeddedResources, DocumentsAreTheBuiltInOnes)
{
    // Every XML entry is readable as zero-terminated text of exactly its size and parses.
    const auto documents = embeddedDocuments();
    // 48 is the number of ".xml" entries among the 128, with both "CHORUS.xml" entries counted.
    EXPECT_EQ (documents.size(), 48u);
    for (const auto& d : documents)
    {
        // terminatedAtSize means strlen equals the size, so no zero byte appears inside the text.
        EXPECT_TRUE (d.terminatedAtSize) << d.fileName;
        EXPECT_NE (juce::parseXML (d.text), nullptr) << d.fileName;
    }

    // The gear panels carried in the table are the gears' built-in documents.
    const std::pair<const char*, const char*> panels[] = {
        { "Prosk_xml", "Prosk" },
        { "Faldric_xml", "Faldric" },
        { "Wembrin_xml", "Wembrin" },
        { "Cadrow_xml", "Cadrow" },
        { "Imbrel_xml", "Imbrel" },
        { "Torbek_xml", "_Torbek" },
        { "Kettrix_xml", "Kettrix" },
        { "Oskerin_xml", "Oskerin" },
        { "THRENNIC_xml", "Thrennic" },
        { "RUDODA_xml", "Rudoda" },
        { "VaylithGUI_xml", "Vaylith" },
        { "GRALLOW_xml", "Grallow" },
        { "PINDLEWICK_xml", "Pindlewick" },
        { "SELTHARN_xml", "Seltharn" },
        { "DRAVOK_xml", "Dravok" },
        { "ZentorGUI_xml", "Zentor" },
        { "QUENLOW_xml", "QuenlowHaldrun" },
        { "TollickGUI_xml", "TollickDistortion" },
        { "Yolvek_xml", "Yolvek" },
        { "TARQUESS_xml", "Tarquess" },
        { "SYBRAND_xml", "Sybrand" },
        { "Brindor_xml", "Brindor" },
        { "Ammerlin_xml", "Ammerlin" },
        { "KVVERB_xml", "KVVerb" },
        { "CHORUS_xml", "Chorus" },
        { "COMPRESSOR_xml", "Compressor" },
        { "COMPRESSORRED_xml", "CompressorRed" },
        { "DELAY_xml", "Delay" },
        { "GEQ_xml", "Z-IV" },
        { "EVRAND_xml", "Evrand" },
        { "CHORUS_xml2", "ChorusMurrin" },
        { "PLEVIN_xml", "Plevin" },
        { "Dorrit_xml", "Dorrit" },
        { "Brossel_xml", "Brossel" },
        { "SPINDREL_xml", "Spindrel" },
        { "OSSITER_xml", "Ossiter" },
        { "OSSITERX_xml", "OssiterX" },
        { "GADDLE_xml", "Gaddle" },
        { "QUORREL_xml", "Quorrel" },
        { "YALLOWER_xml", "Yallower" },
        { "TREMOLO_xml", "TremoloVossel" },
        { "WAH_xml", "Wah" },
    };
    // The 42 panels are compared whole with layoutOfModel. The six other XML entries (PELLIARD,
    // DORAVOCLASSIC, VANTREL, CabComponents, MainComponents and parameters) are only parsed above.
    // Keys do not always follow the file name: "Torbek" is "_Torbek", "GEQ" is "Z-IV" and the
    // second CHORUS is "ChorusMurrin".
    for (const auto& [symbol, key] : panels)
    {
        int size = 0;
        const char* text = EmbeddedResources::getNamedResource (symbol, size);
        ASSERT_NE (text, nullptr) << symbol;
        // The whole text is compared, so changing any character on either side fails this check.
        EXPECT_EQ (juce::String::fromUTF8 (text, size), layoutOfModel (key)) << symbol;
    }

    auto parameters = juce::parseXML (
        juce::String::fromUTF8 (EmbeddedResources::parameters_xml, EmbeddedResources::parameters_xmlSize));
    ASSERT_NE (parameters, nullptr);
    juce::StringArray ids;
    // Only "parameter" children are collected, in document order. The comparison below checks all
    // ten ids and their order.
    for (auto* p : parameters->getChildWithTagNameIterator ("parameter"))
        ids.add (p->getStringAttribute ("id"));
    EXPECT_EQ (ids, juce::StringArray ({ "inVolume", "outVolume", "gate", "doubleTracker", "routing", "amp", "pre",
                                         "post", "cab", "cabmix" }));
}

TEST (EmbeddedResources, AudioStandInsHaveTheirFormats)
{
    struct Expected
    {
        const char* file;
        unsigned bits;
        bool floating;
        juce::int64 samples; // 0: any length
    };
    // The eleven microphone responses and MIC45 are 24-bit integer with fixed lengths. A length of
    // 0 accepts any file of at least 2048 samples.
    const Expected expected[] = {
        { "Condenser 87.wav", 24, false, 882 },
        { "Condenser 414.wav", 24, false, 8820 },
        { "Condenser U47F.wav", 24, false, 8820 },
        { "Dynamic 7B.wav", 24, false, 8820 },
        { "Dynamic 57M.wav", 24, false, 8820 },
        { "Dynamic 57V.wav", 24, false, 8820 },
        { "Dynamic 421M.wav", 24, false, 8820 },
        { "Dynamic 545.wav", 24, false, 8820 },
        { "Dynamic 906.wav", 24, false, 8820 },
        { "Ribbon 121.wav", 24, false, 8820 },
        { "Ribbon 160.wav", 24, false, 8820 },
        { "MIC45.wav", 24, false, 8820 },
        { "White.wav", 32, true, 7600 },
        { "default.wav", 32, true, 0 },
        { "maincab.wav", 32, true, 0 },
        { "pink.wav", 32, true, 0 },
        { "in.wav", 16, false, 0 },
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.file);
        auto reader = wavReader (e.file);
        ASSERT_NE (reader, nullptr);
        // Every file listed here must be mono at 44100 Hz.
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->bitsPerSample, e.bits);
        EXPECT_EQ (reader->usesFloatingPointData, e.floating);
        if (e.samples > 0)
            EXPECT_EQ (reader->lengthInSamples, e.samples);
        else
            EXPECT_GE (reader->lengthInSamples, 2048);

        // The buffer holds the whole file in one channel.
        juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
        // Only the reader's left channel is read (true, false), into channel 0 from the start.
        ASSERT_TRUE (reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false));
        // The peak must be above 0.1, so the file is not silent, and at most 1.0, so no sample
        // exceeds full scale.
        const auto peak = buffer.getMagnitude (0, 0, buffer.getNumSamples());
        EXPECT_GT (peak, 0.1f);
        EXPECT_LE (peak, 1.0f);
    }
    // The ".reapeaks" entry is not audio, so only its size of 270 bytes is fixed.
    EXPECT_EQ (resource ("pink.wav.reapeaks").getSize(), 270u);
}

TEST (EmbeddedResources, CaptureStandInsFollowTheCaptureFormat)
{
    // The capture amps' settings, as their captures carry them.
    const std::pair<const char*, const char*> maxGains[] = { { "Wembrin.dv2", "25" },
                                                             { "Cadrow.dv2", "23" },
                                                             { "Imbrel.dv2", "18" },
                                                             { "Prosk.dv2", "38" },
                                                             { "Faldric.dv2", "10" } };
    for (const auto& [file, maxGain] : maxGains)
    {
        SCOPED_TRACE (file);
        const auto h = readCapture (resource (file));
        // Every capture starts with the magic text "KVSnapshotv2".
        EXPECT_EQ (h.magic, "KVSnapshotv2");
        auto info = juce::ValueTree::fromXml (h.info);
        EXPECT_TRUE (info.hasType ("Info"));
        // The Info tree must exist but carry no properties.
        EXPECT_EQ (info.getNumProperties(), 0);
        auto settings = juce::ValueTree::fromXml (h.settings);
        ASSERT_TRUE (settings.hasType ("SnapshotSettings"));
        // maxGain is compared as text, for example "25" for Wembrin.
        EXPECT_EQ (settings["maxGain"].toString(), maxGain);
        // The embedded picture must decode with one of JUCE's image formats.
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (h.picture.getData(), h.picture.getSize()).isValid());
        EXPECT_EQ (h.kernelRate, 44100);
        EXPECT_EQ (h.valueCount, 2048);
        // This is 2048 values of four bytes each: 8192 bytes after valueCount.
        EXPECT_EQ (h.kernelBytes, 2048u * 4u);
    }

    // The default capture is checked only for its magic, Info type and value count, not its
    // settings or kernel size.
    const auto player = readCapture (resource ("DefaultCapture.KVSnapshot"));
    EXPECT_EQ (player.magic, "KVSnapshotv2");
    EXPECT_TRUE (juce::ValueTree::fromXml (player.info).hasType ("Info"));
    EXPECT_EQ (player.valueCount, 2048);

    // The base pack: its name, a member count and that many complete capture files.
    const auto pack = resource ("Base Pack.SnapshotPack");
    juce::MemoryInputStream in (pack, false);
    EXPECT_EQ (in.readString(), "Base Pack");
    // The member count is a 64-bit little-endian integer that follows the pack name.
    const auto members = in.readInt64();
    ASSERT_GT (members, 0);
    for (juce::int64 i = 0; i < members; ++i)
    {
        // Each member is preceded by its byte size as a 64-bit integer.
        const auto size = in.readInt64();
        ASSERT_GT (size, 0);
        // A size beyond the remaining bytes stops the test before reading past the pack.
        ASSERT_LE (size, in.getNumBytesRemaining());
        juce::MemoryBlock member;
        in.readIntoMemoryBlock (member, (ssize_t) size);
        const auto h = readCapture (member);
        EXPECT_EQ (h.magic, "KVSnapshotv2");
        EXPECT_EQ (h.valueCount, 2048);
        EXPECT_EQ (h.kernelBytes, 2048u * 4u);
    }
    // No bytes may follow the last member.
    EXPECT_TRUE (in.isExhausted());
}

TEST (EmbeddedResources, DefaultCabinetIsAnOldContainerOfFourSpeakers)
{
    const auto cab = resource ("Merrow 4x12.kvcab");
    // The file must be larger than the 5-byte header plus the 4-byte entry count.
    ASSERT_GT (cab.getSize(), 9u);
    // Comparing 5 bytes includes the string literal's terminating zero, so the header is "KVPK"
    // followed by a zero byte.
    EXPECT_EQ (std::memcmp (cab.getData(), "KVPK", 5), 0);
    juce::MemoryInputStream in (cab, false);
    // The entry count sits right after the five header bytes.
    in.setPosition (5);
    ASSERT_EQ (in.readInt(), 3);

    std::map<juce::String, juce::MemoryBlock> entries;
    for (int i = 0; i < 3; ++i)
    {
        // Each index entry is a zero-terminated name followed by an int offset and an int size.
        // Offsets count from the start of the whole file, which is why they are added to
        // cab.getData().
        const auto name = in.readString();
        const auto offset = in.readInt();
        const auto size = in.readInt();
        ASSERT_GE (offset, 0);
        // Both values are widened to size_t before adding, so the range check covers the end of
        // each entry.
        ASSERT_LE ((size_t) offset + (size_t) size, cab.getSize());
        entries[name] = juce::MemoryBlock (static_cast<const char*> (cab.getData()) + offset, (size_t) size);
    }
    // Entries are keyed by name, so three map entries also proves the three names are distinct.
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_TRUE (
        juce::ImageFileFormat::loadFrom (entries["#e 3fa "].getData(), entries["#e 3fa "].getSize()).isValid());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (entries[" eeKVX9 3 "], true), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_GT (reader->lengthInSamples, 1000);
    EXPECT_EQ (entries["x12"].getSize(), 32u);
    // This entry is 32 bytes, and its first little-endian int is 4.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (entries["x12"].getData()), 4);
}

TEST (EmbeddedResources, PicturesDecodeAndFontsAreTrueType)
{
    int pictures = 0;
    for (int i = 0; i < EmbeddedResources::resourceCount; ++i)
    {
        const juce::String file (EmbeddedResources::fileNames[i]);
        int size = 0;
        // Looking up every entry by symbol covers all 128 entries, whatever their type.
        const char* data = EmbeddedResources::getNamedResource (EmbeddedResources::resourceNames[i], size);
        if (file.endsWith (".png"))
        {
            ++pictures;
            const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
            EXPECT_TRUE (image.isValid()) << file;
        }
        else if (file.endsWith (".ttf"))
        {
            // At least four bytes are needed to read the header word.
            ASSERT_GE (size, 4);
            // A TrueType font starts with the big-endian version 0x00010000.
            EXPECT_EQ (juce::ByteOrder::bigEndianInt (data), 0x00010000u) << file;
        }
    }
    // 52 = eleven microphones with two pictures each (Angled and Straight), plus Speaker.png, plus
    // 29 icons.
    EXPECT_EQ (pictures, 52);
}
