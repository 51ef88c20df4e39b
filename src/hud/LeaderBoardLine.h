#pragma once
// One row of the leaderboard: a name and a score label.
#include <cstdint>
#include <string>

#include "platform/core/Color.h"
#include "platform/core/GameObject.h"

namespace coil {

class Label;

class LeaderBoardLine : public ComponentT<LeaderBoardLine> {
  public:
    static constexpr const char* kTypeName = "LeaderBoardLine";

    Ref<Label> nameField;
    Ref<Label> scoreField;

    void Fields(FieldVisitor& v) override;

    void ShowName(const std::string& name);
    void ShowScore(int32_t score);
    void SetColor(const Color& color);  // both labels
};

}  // namespace coil
