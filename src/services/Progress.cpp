/*
 * Each accessor checks the store pointer on every call, so without a store reads give zero or
 * false and writes are dropped.
 */
#include "services/Progress.h"

#include "platform/settings/Settings.h"

namespace coil {

int32_t Progress::reachedScore() const {
    return settings_ != nullptr ? settings_->GetInt(kReachedScore, 0) : 0;
}

bool Progress::tutorialCompleted() const {
    return settings_ != nullptr && settings_->GetInt(kTutorialCompleted, 0) != 0;
}

void Progress::RaiseReachedScore(int32_t score) {
    // With 12 stored, 12 writes nothing and 13 is saved.
    if (settings_ != nullptr && score > settings_->GetInt(kReachedScore, 0))
        settings_->SetInt(kReachedScore, score);
}

void Progress::CompleteTutorial() {
    if (settings_ != nullptr) settings_->SetInt(kTutorialCompleted, 1);
}

void Progress::KeepHighest(Settings& settings) {
    settings.KeepHighest(kReachedScore);
    // Completion is stored as 1, so the higher value keeps it.
    settings.KeepHighest(kTutorialCompleted);
}

}  // namespace coil
