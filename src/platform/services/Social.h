#pragma once
// The social network client library, seen from the game: one initialisation call taking a
// completion callback, a callback for the game being hidden behind the library's own screens
// and a stored authorisation response. The game passes all three empty. The shipped client
// sends nothing anywhere.
#include <functional>
#include <string>
#include <vector>

namespace coil {

class ISocialClient {
  public:
    using InitializedCallback = std::function<void()>;
    using HiddenCallback = std::function<void(bool gameShown)>;

    virtual ~ISocialClient() = default;
    virtual void Initialize(InitializedCallback onInitialized, HiddenCallback onHidden,
                            std::string authResponse) = 0;
};

class NullSocialClient final : public ISocialClient {
  public:
    void Initialize(InitializedCallback, HiddenCallback, std::string) override {}
};

// Keeps what each call was given, for tests.
class RecordingSocialClient final : public ISocialClient {
  public:
    struct Call {
        bool hadInitializedCallback;
        bool hadHiddenCallback;
        std::string authResponse;
    };
    void Initialize(InitializedCallback onInitialized, HiddenCallback onHidden,
                    std::string authResponse) override {
        calls.push_back(
            {static_cast<bool>(onInitialized), static_cast<bool>(onHidden), std::move(authResponse)});
    }
    std::vector<Call> calls;
};

class Social {
  public:
    // Not owned; null puts the no-op client back. The client must outlive its installation.
    static void SetClient(ISocialClient* client) { client_ = client; }
    static ISocialClient& Client();
    static void Initialize(ISocialClient::InitializedCallback onInitialized = {},
                           ISocialClient::HiddenCallback onHidden = {}, std::string authResponse = {}) {
        Client().Initialize(std::move(onInitialized), std::move(onHidden), std::move(authResponse));
    }

  private:
    static inline ISocialClient* client_ = nullptr;
};

}  // namespace coil
