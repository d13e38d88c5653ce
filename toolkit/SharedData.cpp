/*
 * Keeps one typeface alive while any caller holds it. A spin-locked weak pointer in a
 * function-local holder returns the live instance or builds a new one. The typeface is loaded from
 * the first embedded resource, if there is one.
 */
#include "toolkit/SharedData.h"
#include "SharedFontData.h"

namespace
{
struct Holder
{
    juce::SpinLock lock;
    std::weak_ptr<MySharedData> current;
};

Holder& holder()
{
    // Built on first use.
    static Holder h;
    return h;
}
} // namespace

const void* MySharedData::getFontData()
{
    int size = 0;
    return SharedFontData::namedResourceListSize > 0
               ? SharedFontData::getNamedResource (SharedFontData::namedResourceList[0], size)
               : nullptr;
}

size_t MySharedData::getFontDataSize()
{
    int size = 0;
    if (SharedFontData::namedResourceListSize > 0)
        SharedFontData::getNamedResource (SharedFontData::namedResourceList[0], size);
    // A negative reported size is treated as 0.
    return (size_t) juce::jmax (0, size);
}

MySharedData::MySharedData()
{
    // Without embedded data the typeface stays null.
    if (auto* data = getFontData())
        typeface = juce::Typeface::createSystemTypefaceFor (data, getFontDataSize());
}

std::shared_ptr<MySharedData> MySharedData::getInstance()
{
    auto& h = holder();
    // The lock covers both the lookup and the creation, so racing callers get the same instance.
    const juce::SpinLock::ScopedLockType sl (h.lock);
    if (auto live = h.current.lock())
        return live;
    // Plain new because the constructor is private and make_shared cannot reach it.
    std::shared_ptr<MySharedData> made (new MySharedData());
    h.current = made;
    return made;
}
