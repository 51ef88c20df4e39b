/*
 * Looks up the client on each call, falling back to one static no-op.
 */
#include "platform/services/Analytics.h"

namespace coil {

IAnalyticsClient& Analytics::Client() {
    static NullAnalyticsClient none;
    return client_ != nullptr ? *client_ : none;
}

}  // namespace coil
