/*
 * Keeps the handlers of one event in subscription order and calls each with the context it is
 * given. The list sits in a shared State rather than in the event itself, so a running call can
 * finish cleanly after a handler has destroyed the event. While any call runs, removal only
 * empties a slot, and the outermost call sweeps the empty slots when it ends.
 */
#include "platform/input/InputActionEvent.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace coil {

struct InputActionEvent::State {
    struct Entry {
        std::uint64_t token;
        const void* identity;
        std::shared_ptr<const Handler> handler;  // null once removed while a call runs
    };

    // Erasing would shift later entries under a running loop, so during a call only the handler is
    // dropped.
    void Remove(std::size_t index) {
        if (dispatching > 0) {
            entries[index].handler.reset();
        } else {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }

    std::vector<Entry> entries;
    // Starts at 1, so a default Token, whose value is 0, matches no entry.
    std::uint64_t nextToken = 1;
    int dispatching = 0;
    bool closed = false;
};

InputActionEvent::InputActionEvent() : state(std::make_shared<State>()) {}

InputActionEvent::~InputActionEvent() {
    state->closed = true;
}

InputActionEvent::Token InputActionEvent::Subscribe(Handler handler, const void* identity) {
    // An empty handler still uses up a token but stores nothing, so unsubscribing that token
    // returns false.
    const Token token{state->nextToken++};
    if (handler) {
        state->entries.push_back(
            {token.value, identity, std::make_shared<const Handler>(std::move(handler))});
    }
    return token;
}

bool InputActionEvent::Unsubscribe(Token token) {
    for (std::size_t i = 0; i < state->entries.size(); ++i) {
        const State::Entry& entry = state->entries[i];
        if (entry.token == token.value && entry.handler) {
            state->Remove(i);
            return true;
        }
    }
    return false;
}

bool InputActionEvent::Unsubscribe(const void* identity) {
    // Null is the default identity of subscribers that gave none, so it must not pick one of them.
    if (identity == nullptr) return false;
    for (std::size_t i = state->entries.size(); i-- > 0;) {
        const State::Entry& entry = state->entries[i];
        if (entry.identity == identity && entry.handler) {
            state->Remove(i);
            return true;
        }
    }
    return false;
}

std::size_t InputActionEvent::HandlerCount() const {
    return static_cast<std::size_t>(
        std::count_if(state->entries.begin(), state->entries.end(),
                      [](const State::Entry& entry) { return entry.handler != nullptr; }));
}

void InputActionEvent::Invoke(const CallbackContext& context) {
    // Only the local copy is touched from here on: a handler may destroy this event.
    const std::shared_ptr<State> shared = state;
    // Counts nested calls: if a handler raises this event again, dispatching goes 1, 2, 1, and the
    // sweep waits for 0, even when a handler throws.
    struct Depth {
        State& state;
        explicit Depth(State& s) : state(s) { ++state.dispatching; }
        ~Depth() {
            if (--state.dispatching == 0) {
                std::erase_if(state.entries,
                              [](const State::Entry& entry) { return entry.handler == nullptr; });
            }
        }
    } depth(*shared);

    const std::size_t count = shared->entries.size();
    for (std::size_t i = 0; i < count && !shared->closed; ++i) {
        // A copy of the handle, because a handler that subscribes may move the entries.
        const std::shared_ptr<const Handler> handler = shared->entries[i].handler;
        if (handler) (*handler)(context);
    }
}

}  // namespace coil
