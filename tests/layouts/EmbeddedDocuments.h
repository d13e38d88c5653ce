#pragma once
#include "toolkit/EmbeddedResources.h"
#include <cstring>
#include <vector>

// The XML documents of the embedded resource table: file name, text and whether the text is
// zero-terminated at exactly its size.
struct EmbeddedDocument
{
    juce::String fileName, text;
    bool terminatedAtSize;
};

inline std::vector<EmbeddedDocument> embeddedDocuments()
{
    std::vector<EmbeddedDocument> documents;
    for (int i = 0; i < EmbeddedResources::resourceCount; ++i)
    {
        const juce::String file (EmbeddedResources::fileNames[i]);
        if (! file.endsWith (".xml"))
            continue;
        int size = 0;
        const char* text = EmbeddedResources::getNamedResource (EmbeddedResources::resourceNames[i], size);
        if (text != nullptr)
            documents.push_back ({ file, juce::String::fromUTF8 (text, size), std::strlen (text) == (size_t) size });
    }
    return documents;
}
