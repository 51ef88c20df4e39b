#pragma once
// Multicast event: handlers run synchronously in subscription order. Handlers may subscribe
// or unsubscribe while the event is being raised; changes apply from the next raise.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace coil {

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Token Subscribe(Handler h) {
        const Token t = ++lastToken_;
        handlers_.push_back({t, std::move(h)});
        return t;
    }
    void Unsubscribe(Token t) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->token == t) {
                handlers_.erase(it);
                return;
            }
        }
    }
    bool HasSubscribers() const { return !handlers_.empty(); }
    size_t SubscriberCount() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

    void Raise(Args... args) const {
        if (handlers_.empty()) return;
        const auto snapshot = handlers_;
        for (const auto& e : snapshot) e.fn(args...);
    }

    // Copies of a component do not carry its subscribers.
    Event() = default;
    Event(const Event&) : lastToken_(0) {}
    Event& operator=(const Event&) {
        handlers_.clear();
        return *this;
    }

  private:
    struct Entry {
        Token token;
        Handler fn;
    };
    std::vector<Entry> handlers_;
    Token lastToken_ = 0;
};

}  // namespace coil
