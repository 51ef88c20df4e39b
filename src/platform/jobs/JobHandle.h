#pragma once

#include <memory>

namespace coil::jobs {

// What a back end hands back for one scheduled job: it owns the job's copy until the work is done,
// and its destructor waits, so dropping a handle never leaves a job running on freed data.
class JobState {
  public:
    virtual ~JobState() = default;
    virtual void Wait() = 0;
    virtual bool IsDone() const = 0;
};

class JobHandle {
  public:
    // A default handle has nothing to wait for.
    JobHandle() = default;
    explicit JobHandle(std::shared_ptr<JobState> state);

    // Waits for the job and lets go of its copy. Safe to call again, and on a default handle.
    void Complete();
    bool IsCompleted() const;

  private:
    std::shared_ptr<JobState> state;
};

}  // namespace coil::jobs
