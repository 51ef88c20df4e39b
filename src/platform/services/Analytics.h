#pragma once
// The analytics client library, seen from the game: one initialisation call. The library's
// configuration is its own. The game ships with a client that sends nothing anywhere.
#include <cstddef>

namespace coil {

class IAnalyticsClient {
  public:
    virtual ~IAnalyticsClient() = default;
    virtual void Initialize() = 0;
};

class NullAnalyticsClient final : public IAnalyticsClient {
  public:
    void Initialize() override {}
};

// Counts the calls, for tests.
class RecordingAnalyticsClient final : public IAnalyticsClient {
  public:
    void Initialize() override { ++initializeCount; }
    size_t initializeCount = 0;
};

class Analytics {
  public:
    // Not owned; null puts the no-op client back. The client must outlive its installation.
    static void SetClient(IAnalyticsClient* client) { client_ = client; }
    static IAnalyticsClient& Client();
    static void Initialize() { Client().Initialize(); }

  private:
    static inline IAnalyticsClient* client_ = nullptr;
};

}  // namespace coil
