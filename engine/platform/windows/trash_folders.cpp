/*
 * Windows has no home trash folder, so the answer is empty.
 */
#include "engine/platform/trash_folders.h"

namespace corvane::platform {

std::string HomeTrashFolder() { return {}; }

}  // namespace corvane::platform
