// libFuzzer target: any bytes either build an input action asset or throw a std::exception, and an asset
// that builds writes a text that builds the same asset again.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "nest_mutator.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto asset = coil::InputActionAsset::FromJson(text);
        const std::string canonical = asset->ToJson();
        if (coil::InputActionAsset::FromJson(canonical)->ToJson() != canonical) __builtin_trap();

        // Drive whatever got bound, to reach the lookups and the pointer feed too.
        asset->Enable();
        for (coil::InputAction& action : *asset) {
            if (asset->FindAction(action.actionMap().name() + "/" + action.name()) == nullptr)
                __builtin_trap();
        }
        coil::InputAction* found = nullptr;
        asset->FindBinding(coil::InputBinding{}, found);
        coil::InputSystem::PointerDown({1.0f, 2.0f}, coil::InputDevice::Touchscreen);
        coil::InputSystem::PointerMove({3.0f, 4.0f}, coil::InputDevice::Touchscreen);
        coil::InputSystem::PointerUp({3.0f, 4.0f}, coil::InputDevice::Touchscreen);
        asset->Disable();
    } catch (const std::exception&) {
    }
    coil::InputSystem::Reset();
    return 0;
}
