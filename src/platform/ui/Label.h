#pragma once
// A rich-text label. Under a Canvas it is UI (fontSize in pixels); anywhere else it lies in
// the world (fontSize in world units), like a name over a snake.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace coil {

class Label : public ComponentT<Label> {
  public:
    static constexpr const char* kTypeName = "Label";

    std::string text;
    Color color;
    float fontSize = 36.0f;
    // Not drawn, whatever it holds; set by the game at run time, never by the data.
    bool hidden = false;
    float fade = 1.0f;  // set by display code over the colour's own alpha; not saved
    // Under a canvas, fontSize is this times the player's text size; 0 until first scaled.
    float authoredSize = 0.0f;
    // Its local position before its text grew from an edge (Canvas::ScaleTexts); none until then.
    std::optional<Vec2> authoredPlace;

    void Fields(FieldVisitor& v) override {
        v.Field("text", text);
        v.Field("color", color);
        v.Field("fontSize", fontSize, {0.0f, kMaxFloat});
    }

    void SetText(std::string value) { text = std::move(value); }
    void SetColor(const Color& c) { color = c; }

    bool isWorld() const;
    // The size the data gives, before the player's text size.
    float baseSize() const { return authoredSize > 0.0f ? authoredSize : fontSize; }
    // Sets fontSize to the authored size times `scale`; at 1 an unscaled label is left as it is.
    void ScaleText(float scale);

    // Markup tags (<b>, <i>, <u>, <s>, <color=..>, <size=..>, <alpha=..>, <mark=..>, <sub>, <sup>)
    // removed; anything else in angle brackets is kept as typed.
    struct Parsed {
        std::string plain;
        std::optional<Color> leadingColor;  // a <color> tag before the first visible character
    };
    static Parsed ParseRichText(std::string_view rich);
    // A colour name (red, white, ...) or #RGB, #RRGGBB, #RRGGBBAA.
    static std::optional<Color> ParseColor(std::string_view value);

    std::string plainText() const { return plain(); }
    // The same, parsed again only when `text` changed since the last look: drawing asks for
    // every label's text every frame.
    const std::string& plain() const { return Cached().plain; }
    // The colour the whole text starts in: a leading <color> tag wins, faded by `color`'s alpha
    // and by `fade`.
    Color displayColor() const;

  private:
    const Parsed& Cached() const;
    mutable std::string parsedFrom_;
    mutable Parsed parsed_;
    mutable bool parsedOnce_ = false;
};

}  // namespace coil
