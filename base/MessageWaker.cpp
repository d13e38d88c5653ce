#include "base/MessageWaker.h"
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <algorithm>
#include <sys/eventfd.h>
#include <unistd.h>

namespace KorvaneBase
{
MessageWaker::MessageWaker()
{
    fd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
}

MessageWaker& MessageWaker::get()
{
    // Lives for the whole process: the audio thread may post until the very end.
    static auto* instance = new MessageWaker();
    return *instance;
}

bool MessageWaker::ensureRegistered()
{
    if (fd < 0 || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return false;
    // Each event loop (a MessageManager made anew) needs the descriptor registered again.
    const auto fds = juce::LinuxEventLoopInternal::getRegisteredFds();
    if (std::find (fds.begin(), fds.end(), fd) == fds.end())
    {
        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int) { dispatch(); });
        if (signalled.load())
            ::eventfd_write (fd, 1);
    }
    return true;
}

bool MessageWaker::attach (Client& client)
{
    auto& waker = get();
    waker.clients.add (&client);
    return waker.ensureRegistered();
}

void MessageWaker::detach (Client& client)
{
    get().clients.remove (&client);
}

void MessageWaker::post() noexcept
{
    auto& waker = get();
    if (waker.fd >= 0 && ! waker.signalled.exchange (true))
        ::eventfd_write (waker.fd, 1);
}

void MessageWaker::dispatchPending()
{
    auto& waker = get();
    if (waker.signalled.load())
        waker.dispatch();
}

void MessageWaker::dispatch()
{
    // Cleared before the clients look at their flags: a post made meanwhile writes again.
    signalled.store (false);
    eventfd_t value;
    ::eventfd_read (fd, &value);
    clients.call ([] (Client& c) { c.handleWake(); });
}
} // namespace KorvaneBase
