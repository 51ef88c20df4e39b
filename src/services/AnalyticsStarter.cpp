/*
 * Initializes analytics on the first Start; a static flag stops later ones.
 */
#include "services/AnalyticsStarter.h"

#include "platform/services/Analytics.h"

namespace coil {

void AnalyticsStarter::Start() {
    if (initialized_) return;
    initialized_ = true;
    Analytics::Initialize();
}

}  // namespace coil
