#pragma once

#include <string_view>

namespace corvane {

// Whether a file's name says it is a picture that the picture pass decodes: the usual photo,
// web and camera formats, letter case aside. The bytes decide what it is; a name that lies ends
// in the not-read list.
bool LooksLikePicture(std::string_view name);

}  // namespace corvane
