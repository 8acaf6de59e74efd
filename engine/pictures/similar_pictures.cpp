/*
 * Joins a picture's folder and name into its full path.
 */
#include "engine/pictures/similar_pictures.h"

#include "engine/platform/path.h"

namespace corvane {

std::string SimilarPicture::FullPath() const { return JoinPath(folder, name); }

}  // namespace corvane
