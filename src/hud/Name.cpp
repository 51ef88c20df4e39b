#include "hud/Name.h"

namespace coil {

// Overwrites the rotation inherited from the turning snake every frame.
void Name::Update() {
    transform()->SetRotation(FromEuler(90.0f, 0.0f, 0.0f));
}

}  // namespace coil
