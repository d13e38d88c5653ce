#pragma once
#include <juce_events/juce_events.h>
#include <atomic>

namespace KorvaneBase
{
// Wakes the message thread from any thread without a lock, so work handed to it from the
// audio thread needs no polling timer. One process-wide eventfd watched by JUCE's event loop:
// post() writes it at most once until the message thread has read it, then every attached
// client's handleWake runs on the message thread. Clients attach and detach on the message
// thread; a client may detach (or be deleted) from inside another client's handleWake.
class MessageWaker
{
public:
    struct Client
    {
        virtual ~Client() = default;
        virtual void handleWake() = 0;
    };

    // Message thread. False when there is no event loop to watch the descriptor (no
    // MessageManager yet): the client is then never woken.
    static bool attach (Client& client);
    static void detach (Client& client);

    // Any thread, audio thread included: no lock, no allocation; one write(2) at most per wake.
    static void post() noexcept;

    // Message thread: runs the clients now when a wake is pending (tests and shutdown paths).
    static void dispatchPending();

private:
    MessageWaker();
    static MessageWaker& get();
    bool ensureRegistered();
    void dispatch();

    int fd = -1;
    std::atomic<bool> signalled { false };
    juce::ListenerList<Client, juce::Array<Client*, juce::CriticalSection>> clients;
};
} // namespace KorvaneBase
