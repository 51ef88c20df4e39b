#pragma once
// What the end screen tells beside the goal: the length reached, the best length, the rank at
// the moment of death, what ended the run, and the goal as numbers ("359 / 500"). Sits on the
// end screen's object, which fills it as it comes up; a label left out (null) in the data is
// simply not written.
#include <vector>

#include "platform/core/GameObject.h"

namespace coil {

class DeathScreen;
class Label;

class EndScreenFacts : public ComponentT<EndScreenFacts> {
  public:
    static constexpr const char* kTypeName = "EndScreenFacts";

    Ref<Label> length;
    Ref<Label> best;
    Ref<Label> rank;
    Ref<Label> cause;
    Ref<Label> progress;
    // What the end screen stands in for (the run's length label): hidden once it shows, so
    // that a short landscape screen has room for it.
    std::vector<Ref<GameObject>> covers;

    void Fields(FieldVisitor& v) override;
    // Called by the screen once it has chosen its goal.
    void Show(const DeathScreen& screen);
};

}  // namespace coil
