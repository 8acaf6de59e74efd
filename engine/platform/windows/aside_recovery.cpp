#include "engine/platform/aside_recovery.h"

namespace corvane::platform {

// Nothing is set aside under a journal on Windows yet: nothing to put back.
AsideRecovery RecoverLeftAside() { return {}; }

}  // namespace corvane::platform
