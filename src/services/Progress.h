#pragma once
// What the player has reached, kept in the settings store across runs and processes: the best
// length ("reachedScore") and whether the tutorial is done ("tutorialCompleted"). Without a
// store nothing is kept and everything reads as not reached.
#include <cstdint>

namespace coil {

class Settings;

class Progress {
  public:
    static constexpr const char* kReachedScore = "reachedScore";
    static constexpr const char* kTutorialCompleted = "tutorialCompleted";

    explicit Progress(Settings* settings) : settings_(settings) {}

    bool kept() const { return settings_ != nullptr; }
    int32_t reachedScore() const;
    bool tutorialCompleted() const;
    // Never lowered; a failed save keeps the value in memory and play goes on.
    void RaiseReachedScore(int32_t score);
    void CompleteTutorial();
    // Two processes sharing one store keep the higher of each value.
    static void KeepHighest(Settings& settings);

  private:
    Settings* settings_;
};

}  // namespace coil
