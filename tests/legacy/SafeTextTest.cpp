/*
 * Tests the text-safety helpers in three groups. The first is UTF-8 decoding, where each byte of a
 * broken sequence becomes U+FFFD. The second reads a zero-terminated string under a byte limit.
 * The third is an XML parse that returns null when the markup breaks a limit or takes one of the
 * forms listed below. The anonymous-namespace helpers build inputs: exact-size byte buffers,
 * deeply nested elements, and elements with many attribute names. A steady clock times the hostile
 * cases. Apart from one child-type check, the XML tests look only at whether a tree comes back,
 * not at its content.
 */
#include <gtest/gtest.h>
#include "base/SafeText.h"
#include <chrono>
#include <vector>

namespace
{
// Each int is truncated to unsigned char, and the decoder is given the vector's exact length, so
// it needs no terminator and must stop at data.size().
juce::String utf8Of (std::initializer_list<int> bytes)
{
    // Exactly sized, so reading past the end shows under AddressSanitizer.
    std::vector<unsigned char> data;
    for (auto b : bytes)
        data.push_back ((unsigned char) b);
    return SafeText::textFromUtf8 (data.data(), data.size());
}

// Every byte of a broken sequence is expected to decode to this one character, so the expected
// strings below simply concatenate it.
const juce::String replacement = juce::String::charToString ((juce::juce_wchar) 0xfffd);

// Writes depth opening tags and then as many closing ones, so depth 2 gives "<e><e></e></e>",
// whose nesting is exactly depth levels.
juce::String nested (int depth)
{
    juce::MemoryOutputStream text;
    for (int i = 0; i < depth; ++i)
        text << "<e>";
    for (int i = 0; i < depth; ++i)
        text << "</e>";
    return text.toString();
}

// One element with `count` attributes, each with a name of its own.
juce::String distinctAttributes (int count)
{
    juce::MemoryOutputStream out;
    out << "<a";
    for (int i = 0; i < count; ++i)
        out << " n" << i << "=\"\"";
    out << "/>";
    return out.toString();
}

// steady_clock is monotonic, so a change of wall-clock time during the call cannot skew the
// result; the result is in seconds.
double secondsFor (const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

// The number of replacements in each expectation equals the number of bytes in the bad sequence,
// not one per sequence: the three-byte surrogate case gives three.
TEST (SafeText, WellFormedUtf8IsKeptAndEveryBrokenByteBecomesOneReplacement)
{
    const struct
    {
        std::initializer_list<int> bytes;
        juce::String expected;
    } cases[] = {
        { { 'a', 0xc3, 0xa9, 'b' },
          juce::CharPointer_UTF8 ("a\xc3\xa9"
                                  "b") },
        { { 0xf0, 0x9f, 0x8e, 0xb8 }, juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8") },
        { { 'a', 0xe2, 0x82 }, "a" + replacement + replacement },                              // cut at the end
        { { 0xf0 }, replacement },                                                             // lead byte alone
        { { 0x80, 'x' }, replacement + "x" },                                                  // stray continuation
        { { 0xc0, 0xaf }, replacement + replacement },                                         // overlong '/'
        { { 0xe0, 0x80, 0xaf }, replacement + replacement + replacement },                     // overlong
        { { 0xed, 0xa0, 0x80 }, replacement + replacement + replacement },                     // surrogate
        { { 0xf4, 0x90, 0x80, 0x80 }, replacement + replacement + replacement + replacement }, // above U+10FFFF
        { { 'a', 0, 'b' }, "a" + replacement + "b" },                                          // zero byte
        { { 0xc3, 'x' }, replacement + "x" },                                                  // continuation missing
    };
    for (const auto& c : cases)
    {
        const auto text = utf8Of (c.bytes);
        EXPECT_EQ (text, c.expected);
        // Equality alone is not enough: the decoded text must itself be valid UTF-8 over its full
        // byte length, so no broken byte may pass through.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
    }
    // A null pointer with zero length decodes to an empty string.
    EXPECT_EQ (SafeText::textFromUtf8 (nullptr, 0), juce::String());
}

TEST (SafeText, BoundedStringCountsTheTerminatorAndStopsAtTheLimit)
{
    juce::String s = "kept";
    juce::MemoryInputStream tooLong ("abcdef", 6, false);
    // There is no zero byte within the 4-byte limit, so the read is refused, and s keeps its
    // earlier value "kept".
    EXPECT_FALSE (SafeText::readBoundedString (tooLong, 4, s));
    EXPECT_EQ (s, "kept");

    juce::MemoryInputStream terminatorOverLimit ("abcd\0", 5, false);
    // The limit counts the terminator: "abcd" plus its zero needs 5 bytes, one more than 4.
    EXPECT_FALSE (SafeText::readBoundedString (terminatorOverLimit, 4, s));

    juce::MemoryInputStream two ("abc\0def", 7, false);
    // "abc" plus its terminator fits the limit of 4 exactly, and the read leaves the stream at
    // "def".
    EXPECT_TRUE (SafeText::readBoundedString (two, 4, s));
    EXPECT_EQ (s, "abc");
    // The second read finds no terminator, but the end of the stream ends the string after 3
    // bytes, which is within the limit.
    EXPECT_TRUE (SafeText::readBoundedString (two, 4, s)); // ends at the end of the stream
    EXPECT_EQ (s, "def");

    const unsigned char broken[] = { 'n', 0xe2, 0 };
    juce::MemoryInputStream in (broken, sizeof (broken), false);
    // The text read is also decoded, so a lead byte cut off by the terminator becomes one
    // replacement.
    EXPECT_TRUE (SafeText::readBoundedString (in, 16, s));
    EXPECT_EQ (s, "n" + replacement);
}

// These inputs must all parse. They place markup characters inside comments, attribute values and
// CDATA, and use numeric, named and unknown references, blanks around '=', and trailing text after
// the root element.
TEST (SafeText, OrdinaryXmlParses)
{
    for (const auto* text :
         { "<?xml version=\"1.0\"?><!-- <<<< --><Cab3D a=\"/>\" b='x>y'><c/><d><![CDATA[<<<]]></d></Cab3D>",
           "<Doravo2 AmpData=\"&lt;Amp gain=&quot;1&quot;/&gt;\"><PARAM id=\"gate\" value=\"-40\"/></Doravo2>",
           "<a  x = \"1\"\n y='2' />", "<a v=\"&amp;&#x41;&#65;&unknown;\">t &lt; u<!-- <? --><![CDATA[<?]]></a>",
           "<a/> anything <? after the root" })
    {
        auto xml = SafeText::parseXml (text);
        ASSERT_NE (xml, nullptr) << text;
    }
    // treeFromXml gives a tree whose children take their types from the element names.
    EXPECT_EQ (SafeText::treeFromXml ("<a x=\"1\"><b/></a>").getChild (0).getType().toString(), "b");
}

TEST (SafeText, XmlOutsideTheLimitsIsRefused)
{
    SafeText::XmlLimits limits;
    // The depth limit is inclusive: exactly maxDepth levels pass and one more is refused.
    EXPECT_NE (SafeText::parseXml (nested (limits.maxDepth), limits), nullptr);
    EXPECT_EQ (SafeText::parseXml (nested (limits.maxDepth + 1), limits), nullptr);
    // Self-closing elements do not nest.
    const auto flat = "<a>" + juce::String::repeatedString ("<b x='/'/>", 1000) + "</a>";
    EXPECT_NE (SafeText::parseXml (flat, limits), nullptr);

    // This is the boundary: one attribute fewer than maxDistinctNames passes, while
    // maxDistinctNames attributes are refused.
    EXPECT_NE (SafeText::parseXml (distinctAttributes (limits.maxDistinctNames - 1), limits), nullptr);
    EXPECT_EQ (SafeText::parseXml (distinctAttributes (limits.maxDistinctNames), limits), nullptr);

    // Repeated names cost nothing: many elements with the same few names pass.
    juce::MemoryOutputStream repeated;
    repeated << "<s>";
    // The loop writes 3 × maxDistinctNames elements whose id values all differ, but whose names
    // are only s, PARAM, id and value. Values do not count as names.
    for (int i = 0; i < 3 * limits.maxDistinctNames; ++i)
        repeated << "<PARAM id=\"p" << i << "\" value=\"0\"/>";
    repeated << "</s>";
    EXPECT_NE (SafeText::parseXml (repeated.toString(), limits), nullptr);

    limits.maxBytes = 10;
    // This text is 13 characters long, more than maxBytes 10, so it is refused for its size alone.
    EXPECT_EQ (SafeText::parseXml ("<a x=\"1234\"/>", limits), nullptr);

    // Markup that JUCE's parser reads leniently: a processing instruction followed by text
    // inside an element loops it forever, and a reference without its ';' makes it read past
    // quotes and tags, so that it sees other elements than a checker would.
    for (const auto* text : { "", "no xml", "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", "<a><!entity x 'y'></a>",
                              "<w s=\"\"><?x?>/", "<r><a v=\"&x\" w='y;\"<?x?>t'></a></r>", "<r>&x</r>;", "<a b=1/>",
                              "<a b='1'c='2'/>", "< a/>", "<a><b></a>", "<a>", "<a><!-- x</a>", "<\xc3\xa9/>" })
        EXPECT_EQ (SafeText::parseXml (juce::CharPointer_UTF8 (text)), nullptr) << text;
    // Input that is not XML gives an invalid tree rather than an empty one.
    EXPECT_FALSE (SafeText::treeFromXml ("text").isValid());
}

// Each input must come back null, and within 5 seconds.
TEST (SafeText, HostileXmlIsRefusedQuickly)
{
    // Entity expansion, deep nesting and a flood of distinct names: each would take the parser
    // minutes or its stack.
    juce::String laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol0 \"lol\">";
    // Entities lol1 to lol9 each hold ten references to the one before, so &lol9; would expand to
    // 10^9 copies of "lol".
    for (int i = 1; i < 10; ++i)
        laughs << "<!ENTITY lol" << i << " \"" << juce::String::repeatedString ("&lol" + juce::String (i - 1) + ";", 10)
               << "\">";
    laughs << "]><lolz>&lol9;</lolz>";

    juce::MemoryOutputStream names;
    names << "<a>";
    // Each of the 300000 elements carries an attribute name of its own, far beyond the
    // distinct-name limit.
    for (int i = 0; i < 300000; ++i)
        names << "<b n" << i << "=\"\"/>";
    names << "</a>";
    const auto manyNames = names.toString();
    const auto deep = nested (200000);

    for (const juce::String* text : std::initializer_list<const juce::String*> { &laughs, &manyNames, &deep })
    {
        std::unique_ptr<juce::XmlElement> xml;
        // Only the parse is timed; the inputs are built before the clock starts.
        EXPECT_LT (secondsFor ([&] { xml = SafeText::parseXml (*text); }), 5.0);
        EXPECT_EQ (xml, nullptr);
    }
}
