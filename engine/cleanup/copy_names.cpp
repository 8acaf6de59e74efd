/*
 * Tells whether the file at a group's location still has the identity the scan recorded and more
 * than one link, by statting its path afresh.
 */
#include "engine/cleanup/copy_names.h"

#include "engine/platform/file_system.h"

namespace corvane {

bool HeldByOtherNames(const DuplicateGroup& group, std::size_t location) {
  platform::NodeStatus status;
  return platform::StatPath(group.FullPath(location), status) &&
         status.identity.SameFileAs(group.Identity(location)) && status.linkCount > 1;
}

}  // namespace corvane
