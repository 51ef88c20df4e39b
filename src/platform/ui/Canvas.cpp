#include "platform/ui/Canvas.h"

#include "platform/core/GameObject.h"

namespace coil {

Canvas* Canvas::Of(const GameObject& obj) { return obj.GetComponentInParent<Canvas>(); }

}  // namespace coil
