#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace coil {

class CallbackContext;

// One phase event of an action (started, performed or canceled): handlers run in subscription order.
// A handler may subscribe, unsubscribe, disable actions or destroy the whole asset while it runs: handlers
// added during a call first run on the next call, removed ones never run again, and a destroyed event stops.
class InputActionEvent {
  public:
    using Handler = std::function<void(const CallbackContext&)>;
    struct Token {
        std::uint64_t value = 0;
    };

    InputActionEvent();
    ~InputActionEvent();
    InputActionEvent(const InputActionEvent&) = delete;
    InputActionEvent& operator=(const InputActionEvent&) = delete;

    // identity names the subscriber (usually its address) so it can later unsubscribe without the token.
    Token Subscribe(Handler handler, const void* identity = nullptr);
    bool Unsubscribe(Token token);
    // Removes the latest live subscription of identity, so paired subscribe/unsubscribe calls nest.
    bool Unsubscribe(const void* identity);
    std::size_t HandlerCount() const;

  private:
    friend class InputAction;
    struct State;

    void Invoke(const CallbackContext& context);

    std::shared_ptr<State> state;
};

}  // namespace coil
