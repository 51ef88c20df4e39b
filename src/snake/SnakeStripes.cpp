/*
 * Exposes the stripe spacing, ranged 1 to 64, and the stripe colour.
 */
#include "snake/SnakeStripes.h"

namespace coil {

void SnakeStripes::Fields(FieldVisitor& v) {
    v.Field("every", every, {1, 64});
    v.Field("color", color);
}

}  // namespace coil
