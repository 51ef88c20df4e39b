/*
 * Hands out the installed client, else a no-op built on first need.
 */
#include "platform/services/Social.h"

namespace coil {

ISocialClient& Social::Client() {
    static NullSocialClient none;
    return client_ != nullptr ? *client_ : none;
}

}  // namespace coil
