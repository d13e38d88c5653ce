/*
 * Checks that SafeText::parseXml returns null when a processing instruction sits inside an
 * element, while a prolog declaration and a comment still parse.
 */
#include <gtest/gtest.h>
#include "base/SafeText.h"

TEST (XmlGuard, ProcessingInstructionsInsideElementsAreRefused)
{
    // This input makes JUCE's parser loop forever.
    EXPECT_EQ (SafeText::parseXml ("<a><?xx?>b</", {}), nullptr);
    EXPECT_EQ (SafeText::parseXml ("<a><?pi?></a>", {}), nullptr);
    EXPECT_NE (SafeText::parseXml ("<?xml version=\"1.0\"?><!-- c --><a x=\"1\"><b/></a>", {}), nullptr);
}
