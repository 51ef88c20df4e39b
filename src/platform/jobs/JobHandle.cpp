/*
 * Waits through a shared job state; a null state counts as complete.
 */
#include "platform/jobs/JobHandle.h"

#include <utility>

namespace coil::jobs {

JobHandle::JobHandle(std::shared_ptr<JobState> state) : state(std::move(state)) {}

void JobHandle::Complete() {
    if (state != nullptr) {
        state->Wait();
        // Skipped if Wait throws, so the handle then keeps its state.
        state.reset();
    }
}

bool JobHandle::IsCompleted() const {
    return state == nullptr || state->IsDone();
}

}  // namespace coil::jobs
