/*
 * Decides from a file name alone whether the picture pass should try the file. The text after the
 * last dot is lowered to ASCII lower case and looked up in a fixed list of extensions.
 */
#include "engine/pictures/picture_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace corvane {
namespace {

// The one list of the extensions pictures are looked for by; lower case.
constexpr std::array<std::string_view, 21> kPictureExtensions = {
    "jpg",  "jpeg", "jpe", "png", "webp", "gif", "tif", "tiff", "bmp", "heic", "heif",
    "avif", "jxl",  "dng", "cr2", "cr3",  "nef", "arw", "orf",  "rw2", "raf"};

}  // namespace

bool LooksLikePicture(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // No dot, a name that is all extension such as ".png" (dot at 0), or more than four letters
  // after the dot is refused before anything is copied. For example "Photo.JPG" gives "JPG", then
  // "jpg", which is found.
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot - 1 > 4) return false;
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(), [](char letter) {
    // The cast through unsigned char keeps std::tolower from getting a negative char, which it
    // does not accept.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  });
  return std::find(kPictureExtensions.begin(), kPictureExtensions.end(), extension) !=
         kPictureExtensions.end();
}

}  // namespace corvane
