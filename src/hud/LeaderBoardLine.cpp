/*
 * Writes one row's name, score and colour to its two labels; each write skips a label whose
 * reference is empty, so a row may have just one of them.
 */
#include "hud/LeaderBoardLine.h"

#include "platform/ui/Label.h"

namespace coil {

void LeaderBoardLine::Fields(FieldVisitor& v) {
    v.Field("nameField", nameField);
    v.Field("scoreField", scoreField);
}

void LeaderBoardLine::ShowName(const std::string& name) {
    if (Label* l = nameField.get()) l->SetText(name);
}

void LeaderBoardLine::ShowScore(int32_t score) {
    if (Label* l = scoreField.get()) l->SetText(std::to_string(score));
}

void LeaderBoardLine::SetColor(const Color& color) {
    if (Label* l = nameField.get()) l->SetColor(color);
    if (Label* l = scoreField.get()) l->SetColor(color);
}

}  // namespace coil
