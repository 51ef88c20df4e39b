#include "services/SocialStarter.h"

#include "platform/services/Social.h"

namespace coil {

// No callbacks and no stored authorisation: the game needs nothing back from it.
void SocialStarter::Start() {
    Social::Initialize({}, {}, {});
}

}  // namespace coil
