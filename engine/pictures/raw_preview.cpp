/*
 * Reads the preview that libraw finds inside a camera raw file held in memory. HasRawName judges a
 * name by its extension alone, while ReadRawPreview opens the bytes, unpacks the thumbnail,
 * refuses one whose width times height passes kMaxPicturePixels, and copies a JPEG, or a bitmap
 * whose sizes check out, into a RawPreview. The two deleters give libraw's handle and processed
 * image back to libraw when their unique_ptrs go, so every early return frees them. The result's
 * flags tell a file libraw did not know (isRaw false) from a raw file with no usable preview
 * (isRaw true, no preview).
 */
#include "engine/pictures/raw_preview.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>

#include "engine/pictures/picture_limits.h"

namespace corvane {
namespace {

struct RawCloser {
  void operator()(libraw_data_t* raw) const { libraw_close(raw); }
};
struct ProcessedImageFree {
  void operator()(libraw_processed_image_t* image) const { libraw_dcraw_clear_mem(image); }
};

}  // namespace

bool HasRawName(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kRawEndings = {
      "dng", "cr2", "cr3", "nef", "nrw", "arw", "srf", "sr2", "orf", "rw2", "raf", "pef"};
  // A name with no dot is no raw name; a trailing dot leaves an empty ending that matches none,
  // and the ending is lowercased first, so "IMG.CR2" matches "cr2".
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ending(name.substr(dot + 1));
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char letter) { return static_cast<char>(std::tolower(letter)); });
  return std::find(kRawEndings.begin(), kRawEndings.end(), ending) != kRawEndings.end();
}

RawPreviewResult ReadRawPreview(std::span<const std::byte> bytes) {
  RawPreviewResult result;
  const std::unique_ptr<libraw_data_t, RawCloser> raw(libraw_init(0));
  if (!raw) return result;
  // libraw reads the buffer only; its call is not declared const.
  void* data = const_cast<std::byte*>(bytes.data());
  if (libraw_open_buffer(raw.get(), data, bytes.size()) != LIBRAW_SUCCESS) return result;
  // Set as soon as libraw opens the buffer, so the thumbnail failures below still report a raw
  // file.
  result.isRaw = true;
  if (libraw_unpack_thumb(raw.get()) != LIBRAW_SUCCESS) return result;
  const libraw_thumbnail_t& thumbnail = raw->thumbnail;
  // Widened to 64 bits before multiplying, so the product cannot wrap before it is compared.
  if (std::uint64_t{thumbnail.twidth} * thumbnail.theight > kMaxPicturePixels) {
    result.tooManyPixels = true;
    return result;
  }
  int error = 0;
  const std::unique_ptr<libraw_processed_image_t, ProcessedImageFree> image(
      libraw_dcraw_make_mem_thumb(raw.get(), &error));
  if (!image || error != LIBRAW_SUCCESS) return result;
  RawPreview preview;
  const auto* first = reinterpret_cast<const std::byte*>(image->data);
  preview.bytes.assign(first, first + image->data_size);
  preview.flip = raw->sizes.flip;
  if (image->type == LIBRAW_IMAGE_BITMAP) {
    preview.kind = RawPreview::Kind::Bitmap;
    preview.width = image->width;
    preview.height = image->height;
    preview.bands = image->colors;
    preview.bitsPerSample = image->bits;
    // Bytes in one row: a width of 160 with 3 bands of 16 bits gives 160 * 3 * 2 = 960.
    const std::uint64_t rowBytes = std::uint64_t{preview.width} *
                                   static_cast<std::uint64_t>(preview.bands) *
                                   static_cast<std::uint64_t>(preview.bitsPerSample / 8);
    // Only 8- or 16-bit samples in 1 to 4 bands, with all rows inside the copied bytes, are kept;
    // anything else returns with no preview.
    if ((preview.bitsPerSample != 8 && preview.bitsPerSample != 16) || preview.bands < 1 ||
        preview.bands > 4 || rowBytes * preview.height > preview.bytes.size()) {
      return result;
    }
  } else if (image->type != LIBRAW_IMAGE_JPEG) {
    return result;
  }
  result.preview = std::move(preview);
  return result;
}

}  // namespace corvane
