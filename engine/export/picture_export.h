#pragma once

// Groups of pictures that look alike as text for other programs, in the formats of the groups of
// copies: each group's reference first, then each picture with its likeness to it.

#include <vector>

#include "engine/export/group_export.h"
#include "engine/pictures/similar_pictures.h"

namespace corvane {

void WritePictureGroups(const std::vector<SimilarPictureGroup>& groups, GroupFormat format,
                        const GroupTextSink& write);

}  // namespace corvane
