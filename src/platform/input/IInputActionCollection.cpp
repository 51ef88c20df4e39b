/*
 * Walks a fixed list of action pointers with a one-based cursor, `next`, so Current reads the item
 * that MoveNext just stepped onto.
 */
#include "platform/input/IInputActionCollection.h"

#include <stdexcept>
#include <utility>

namespace coil {

InputActionEnumerator::InputActionEnumerator(std::vector<InputAction*> actions) : items(std::move(actions)) {}

bool InputActionEnumerator::MoveNext() {
    // Stops at size + 1, so calls after the end keep returning false.
    if (next > items.size()) return false;
    ++next;
    return next <= items.size();
}

InputAction& InputActionEnumerator::Current() const {
    if (next == 0 || next > items.size()) throw std::out_of_range("InputActionEnumerator: no current action");
    return *items[next - 1];
}

void InputActionEnumerator::Reset() {
    next = 0;
}

std::any UntypedActionEnumerator::Current() const {
    return std::any(&typed.Current());
}

}  // namespace coil
