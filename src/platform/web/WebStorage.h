#pragma once
// The settings folder in the browser: an IDBFS mount, so its files live in the page's
// IndexedDB. Loaded once before the game starts; written back whenever a file in it changed.
// Where IndexedDB is unavailable (some private modes, storage blocked) the folder stays in
// memory: play goes on, and progress lasts until the page is closed.
#include <string>

namespace coil {

class WebStorage {
  public:
    // Mounts the folder and starts loading it from IndexedDB.
    void Mount(const std::string& folder);
    // True once loading finished, well or not.
    bool Ready() const;
    // False when the folder could not be tied to IndexedDB; Problem() says why.
    bool Persistent() const;
    std::string Problem() const;
    // Writes the folder back when a file in it was added, changed or removed since the last
    // call. The first call, once Ready() and before anything writes there, only takes note of
    // what was loaded. Cheap enough for every frame: it lists a folder of a few small files.
    void FlushIfChanged();
    // Writes in flight plus those queued behind them; 0 when IndexedDB holds what the folder does.
    int PendingWrites() const;

  private:
    std::string Signature() const;

    std::string folder_;
    std::string written_;
    bool loaded_ = false;
};

}  // namespace coil
