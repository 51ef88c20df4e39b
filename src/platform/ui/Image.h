#pragma once
// A filled rectangle (or circle) the size of the object's UiRect; fillAmount cuts it from the left.
#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace coil {

class Image : public ComponentT<Image> {
  public:
    static constexpr const char* kTypeName = "Image";

    Color color;
    bool circle = false;

    void Fields(FieldVisitor& v) override {
        v.Field("color", color);
        v.Field("fillAmount", fillAmount_, {0.0f, 1.0f});
        v.Field("circle", circle);
    }

    void SetColor(const Color& c) { color = c; }
    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1]; a value that is not a number empties the image.
    void SetFillAmount(float amount);

  private:
    float fillAmount_ = 1.0f;
};

}  // namespace coil
