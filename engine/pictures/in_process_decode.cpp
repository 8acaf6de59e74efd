#include "engine/pictures/in_process_decode.h"

#include <unistd.h>
#include <vips/vips.h>
#include <xxhash.h>

#include <sys/stat.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/pictures/picture_limits.h"
#include "engine/pictures/raw_preview.h"

namespace corvane {
namespace {

struct ObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
using Image = std::unique_ptr<VipsImage, ObjectUnref>;

struct FreeWithGlib {
  void operator()(void* memory) const { g_free(memory); }
};

// The loaders of the formats we read. Every other loader (PDF, SVG, ImageMagick's hundreds of
// formats, ...) stays blocked: a photo library needs none of them, and each is code a hostile
// file could reach.
constexpr std::array<const char*, 7> kAllowedLoaders = {
    "VipsForeignLoadJpeg", "VipsForeignLoadPng",  "VipsForeignLoadWebp", "VipsForeignLoadNsgif",
    "VipsForeignLoadTiff", "VipsForeignLoadHeif", "VipsForeignLoadJxl"};
// BMP has no loader of vips' own: ImageMagick's reads it, let through only for bytes that start
// as a BMP does, where ImageMagick's own sniffing picks its BMP reader.
constexpr const char* kBmpLoader = "VipsForeignLoadMagick";

DecodedPicture NotRead(std::string_view reason) {
  DecodedPicture picture;
  picture.notReadReason = std::string(reason);
  return picture;
}

// Whether the file lacks the end its format always has: a failure to decode it is then taken
// for a file cut short, whatever words the library found for it.
bool LacksItsEnd(std::span<const std::byte> bytes) {
  const auto text = [&bytes](std::size_t at, std::string_view expected) {
    return bytes.size() >= at + expected.size() &&
           std::memcmp(bytes.data() + at, expected.data(), expected.size()) == 0;
  };
  const std::size_t size = bytes.size();
  if (text(0, "RIFF") && text(8, "WEBP")) {
    const std::uint32_t declared = std::to_integer<std::uint32_t>(bytes[4]) |
                                   std::to_integer<std::uint32_t>(bytes[5]) << 8 |
                                   std::to_integer<std::uint32_t>(bytes[6]) << 16 |
                                   std::to_integer<std::uint32_t>(bytes[7]) << 24;
    return std::uint64_t{declared} + 8 > size;
  }
  if (text(0, "\x89PNG")) return size < 12 || !text(size - 8, "IEND");
  if (text(0, "\xFF\xD8")) return size < 4 || !text(size - 2, "\xFF\xD9");
  if (text(0, "GIF8")) return bytes.back() != std::byte{0x3B};
  return false;
}

// Why vips failed, from its error text: a file cut short says so in each library's words.
std::string_view FailureReason(std::span<const std::byte> bytes = {}) {
  const std::string text = vips_error_buffer();
  vips_error_clear();
  if (LacksItsEnd(bytes)) return picture_not_read::kCutShort;
  for (const char* mark : {"not in a known format", "is not a known", "is blocked"}) {
    if (text.find(mark) != std::string::npos) return picture_not_read::kNotAPicture;
  }
  for (const char* mark :
       {"remature end", "runcated", "nexpected end", "end of file", "end of stream",
        "not enough data", "Read Error", "read error", "out of data", "EOF"}) {
    if (text.find(mark) != std::string::npos) return picture_not_read::kCutShort;
  }
  return picture_not_read::kDamaged;
}

class BmpLoaderLetThrough {
 public:
  explicit BmpLoaderLetThrough(std::span<const std::byte> bytes)
      : active_(bytes.size() >= 2 && bytes[0] == std::byte{'B'} && bytes[1] == std::byte{'M'}) {
    if (active_) vips_operation_block_set(kBmpLoader, FALSE);
  }
  ~BmpLoaderLetThrough() {
    if (active_) vips_operation_block_set(kBmpLoader, TRUE);
  }
  BmpLoaderLetThrough(const BmpLoaderLetThrough&) = delete;
  BmpLoaderLetThrough& operator=(const BmpLoaderLetThrough&) = delete;

 private:
  bool active_;
};

std::string FormatOfLoader(VipsImage* image) {
  const char* loader = nullptr;
  if (vips_image_get_string(image, "vips-loader", &loader) != 0 || loader == nullptr) {
    vips_error_clear();
    return {};
  }
  const std::string_view name = loader;
  for (const auto& [prefix, format] :
       std::array<std::pair<std::string_view, std::string_view>, 7>{{{"jpegload", "jpeg"},
                                                                     {"pngload", "png"},
                                                                     {"webpload", "webp"},
                                                                     {"gifload", "gif"},
                                                                     {"tiffload", "tiff"},
                                                                     {"magickload", "bmp"},
                                                                     {"jxlload", "jxl"}}}) {
    if (name.starts_with(prefix)) return std::string(format);
  }
  if (name.starts_with("heifload")) {
    const char* compression = nullptr;
    if (vips_image_get_typeof(image, "heif-compression") != 0 &&
        vips_image_get_string(image, "heif-compression", &compression) == 0 &&
        compression != nullptr && std::string_view(compression) == "av1") {
      return "avif";
    }
    return "heif";
  }
  return {};
}

using GreyLevels = decltype(PictureSample::grey);

// The picture as 8-bit sRGB, its transparency laid on white, and then as grey.
std::optional<GreyLevels> GreyOf(VipsImage* thumbnail) {
  VipsImage* step = nullptr;
  if (vips_colourspace(thumbnail, &step, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return {};
  Image srgb(step);
  if (vips_cast_uchar(srgb.get(), &step, nullptr) != 0) return {};
  Image eight(step);
  if (vips_image_hasalpha(eight.get())) {
    VipsArrayDouble* white = vips_array_double_newv(1, 255.0);
    const int failed = vips_flatten(eight.get(), &step, "background", white, nullptr);
    vips_area_unref(VIPS_AREA(white));
    if (failed != 0) return {};
    eight.reset(step);
  }
  if (vips_colourspace(eight.get(), &step, VIPS_INTERPRETATION_B_W, nullptr) != 0) return {};
  Image grey(step);
  if (vips_extract_band(grey.get(), &step, 0, nullptr) != 0) return {};
  Image one(step);
  if (vips_cast_uchar(one.get(), &step, nullptr) != 0) return {};
  Image ready(step);
  std::size_t size = 0;
  const std::unique_ptr<void, FreeWithGlib> memory(vips_image_write_to_memory(ready.get(), &size));
  GreyLevels levels{};
  if (!memory || size != levels.size() || ready->Xsize != kPictureSampleSide ||
      ready->Ysize != kPictureSampleSide) {
    return {};
  }
  std::memcpy(levels.data(), memory.get(), size);
  return levels;
}

// Rows of 8-bit samples, top to bottom, into the hash.
int HashRows(VipsRegion* region, VipsRect* area, void* state) {
  const std::ptrdiff_t pixelBytes = region->im->Bands;
  const std::ptrdiff_t rowBytes = area->width * pixelBytes;
  for (int y = area->top; y < area->top + area->height; ++y) {
    const VipsPel* row = region->data + std::ptrdiff_t{y - region->valid.top} * region->bpl +
                         std::ptrdiff_t{area->left - region->valid.left} * pixelBytes;
    XXH3_64bits_update(static_cast<XXH3_state_t*>(state), row, static_cast<std::size_t>(rowBytes));
  }
  return 0;
}

// Every pixel of the picture as shown, as 8-bit sRGB on white, so that the same pixels saved in
// two formats hash alike.
std::optional<std::uint64_t> PixelHashOf(VipsImage* upright) {
  VipsImage* step = nullptr;
  if (vips_colourspace(upright, &step, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return {};
  Image srgb(step);
  if (vips_cast_uchar(srgb.get(), &step, nullptr) != 0) return {};
  Image eight(step);
  if (vips_image_hasalpha(eight.get())) {
    VipsArrayDouble* white = vips_array_double_newv(1, 255.0);
    const int failed = vips_flatten(eight.get(), &step, "background", white, nullptr);
    vips_area_unref(VIPS_AREA(white));
    if (failed != 0) return {};
    eight.reset(step);
  }
  const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(),
                                                                       &XXH3_freeState);
  if (!state || XXH3_64bits_reset(state.get()) != XXH_OK) return {};
  const std::array<std::uint32_t, 3> shape = {static_cast<std::uint32_t>(eight->Xsize),
                                              static_cast<std::uint32_t>(eight->Ysize),
                                              static_cast<std::uint32_t>(eight->Bands)};
  XXH3_64bits_update(state.get(), shape.data(), sizeof shape);
  if (vips_sink_disc(eight.get(), HashRows, state.get()) != 0) return {};
  return XXH3_64bits_digest(state.get());
}

// Turns an image as libraw's flip says.
Image TurnedByFlip(VipsImage* image, int flip) {
  VipsAngle angle = VIPS_ANGLE_D0;
  if (flip == 3) angle = VIPS_ANGLE_D180;
  if (flip == 5) angle = VIPS_ANGLE_D270;
  if (flip == 6) angle = VIPS_ANGLE_D90;
  VipsImage* turned = nullptr;
  if (vips_rot(image, &turned, angle, nullptr) != 0) return nullptr;
  return Image(turned);
}

bool TurnsSideways(int flip) { return flip == 5 || flip == 6; }

// How a decoded picture becomes a sample: the full picture (read lazily, top to bottom), the
// sample-sized version and the format; a turn given by a raw file's flip where vips does not
// apply one itself.
struct Loaded {
  Image full;
  Image thumbnail;
  std::string format;
  std::optional<int> flip;
  std::span<const std::byte> file;  // the bytes decoded, to tell a file cut short
};

DecodedPicture SampleOf(Loaded loaded, bool wantPixelHash) {
  PictureSample sample;
  sample.format = std::move(loaded.format);
  const int flip = loaded.flip.value_or(0);
  const bool sideways = loaded.flip ? TurnsSideways(flip)
                                    : vips_image_get_orientation_swap(loaded.full.get()) != FALSE;
  const auto width = static_cast<std::uint32_t>(loaded.full->Xsize);
  const auto height = static_cast<std::uint32_t>(loaded.full->Ysize);
  sample.width = sideways ? height : width;
  sample.height = sideways ? width : height;
  Image thumbnail =
      loaded.flip ? TurnedByFlip(loaded.thumbnail.get(), flip) : std::move(loaded.thumbnail);
  if (!thumbnail) return NotRead(FailureReason(loaded.file));
  const auto grey = GreyOf(thumbnail.get());
  if (!grey) return NotRead(FailureReason(loaded.file));
  sample.grey = *grey;
  if (wantPixelHash) {
    VipsImage* turned = nullptr;
    if (loaded.flip) {
      Image upright = TurnedByFlip(loaded.full.get(), flip);
      turned = upright.release();
    } else if (vips_autorot(loaded.full.get(), &turned, nullptr) != 0) {
      turned = nullptr;
    }
    if (turned == nullptr) return NotRead(FailureReason(loaded.file));
    const Image upright(turned);
    const auto hash = PixelHashOf(upright.get());
    if (!hash) return NotRead(FailureReason(loaded.file));
    sample.pixelHash = *hash;
  }
  DecodedPicture picture;
  picture.sample = std::move(sample);
  return picture;
}

bool TooManyPixels(const VipsImage* image) {
  return static_cast<std::uint64_t>(image->Xsize) * static_cast<std::uint64_t>(image->Ysize) >
         kMaxPicturePixels;
}

bool NeedsTurn(VipsImage* image, std::optional<int> turn) {
  if (turn) return *turn != 0;
  int orientation = 1;
  if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) != 0 &&
      vips_image_get_int(image, VIPS_META_ORIENTATION, &orientation) != 0) {
    vips_error_clear();
    return false;
  }
  return orientation != 1;
}

// A file vips reads itself. `turn`, for a raw file's JPEG preview, replaces the file's own
// orientation.
std::optional<DecodedPicture> DecodeWithVips(std::span<const std::byte> bytes,
                                             std::optional<int> turn, bool wantPixelHash,
                                             std::string formatOverride = {}) {
  const BmpLoaderLetThrough bmp(bytes);
  VipsImage* image =
      vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "access", VIPS_ACCESS_SEQUENTIAL,
                                 "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr);
  if (image == nullptr) {
    const std::string_view reason = FailureReason(bytes);
    if (reason == picture_not_read::kNotAPicture) return std::nullopt;
    return NotRead(reason);
  }
  Loaded loaded;
  loaded.full.reset(image);
  loaded.format = formatOverride.empty() ? FormatOfLoader(image) : std::move(formatOverride);
  if (loaded.format.empty()) return std::nullopt;
  if (TooManyPixels(image)) return NotRead(picture_not_read::kTooManyPixels);
  if (wantPixelHash && NeedsTurn(image, turn)) {
    // Turning needs the whole picture at once, which a read from top to bottom does not give.
    image = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "access", VIPS_ACCESS_RANDOM,
                                       "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr);
    if (image == nullptr) return NotRead(FailureReason(bytes));
    loaded.full.reset(image);
  }
  VipsImage* thumbnail = nullptr;
  // The loader's own options: the thumbnail's fail_on does not reach the loader from a buffer.
  if (vips_thumbnail_buffer(const_cast<std::byte*>(bytes.data()), bytes.size(), &thumbnail,
                            kPictureSampleSide, "height", kPictureSampleSide, "size",
                            VIPS_SIZE_FORCE, "no_rotate", turn ? TRUE : FALSE, "option_string",
                            "fail_on=truncated", nullptr) != 0) {
    return NotRead(FailureReason(bytes));
  }
  loaded.thumbnail.reset(thumbnail);
  loaded.flip = turn;
  loaded.file = bytes;
  return SampleOf(std::move(loaded), wantPixelHash);
}

DecodedPicture DecodeRawBitmap(const RawPreview& preview, bool wantPixelHash) {
  const VipsBandFormat format =
      preview.bitsPerSample == 16 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
  Image full(vips_image_new_from_memory_copy(
      preview.bytes.data(), preview.bytes.size(), static_cast<int>(preview.width),
      static_cast<int>(preview.height), preview.bands, format));
  if (!full) return NotRead(FailureReason());
  if (TooManyPixels(full.get())) return NotRead(picture_not_read::kTooManyPixels);
  full->Type =
      preview.bands >= 3
          ? (preview.bitsPerSample == 16 ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB)
          : (preview.bitsPerSample == 16 ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W);
  VipsImage* thumbnail = nullptr;
  if (vips_thumbnail_image(full.get(), &thumbnail, kPictureSampleSide, "height", kPictureSampleSide,
                           "size", VIPS_SIZE_FORCE, "no_rotate", TRUE, nullptr) != 0) {
    return NotRead(FailureReason());
  }
  Loaded loaded{std::move(full), Image(thumbnail), "raw", preview.flip, {}};
  return SampleOf(std::move(loaded), wantPixelHash);
}

// A camera raw file through its preview; nothing where libraw does not know the file.
std::optional<DecodedPicture> DecodeRaw(std::span<const std::byte> bytes, bool wantPixelHash) {
  const RawPreviewResult raw = ReadRawPreview(bytes);
  if (raw.tooManyPixels) return NotRead(picture_not_read::kTooManyPixels);
  if (!raw.isRaw) return std::nullopt;
  if (!raw.preview) return NotRead(picture_not_read::kDamaged);
  const RawPreview& preview = *raw.preview;
  if (preview.kind == RawPreview::Kind::Bitmap) return DecodeRawBitmap(preview, wantPixelHash);
  auto picture = DecodeWithVips(preview.bytes, preview.flip, wantPixelHash, "raw");
  if (!picture) return NotRead(picture_not_read::kDamaged);
  return picture;
}

bool LooksLikeTiff(std::span<const std::byte> bytes) {
  return bytes.size() >= 4 && ((std::memcmp(bytes.data(), "II*\0", 4) == 0) ||
                               (std::memcmp(bytes.data(), "MM\0*", 4) == 0));
}

}  // namespace

bool StartPictureDecoding(const char* programName) {
  if (VIPS_INIT(programName) != 0) return false;
  // The engine runs its decoder processes side by side, one picture at a time each.
  vips_concurrency_set(1);
  // A damaged file's warnings end in its reason; printed, they would flood a scan's output.
  g_log_set_handler(
      "VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
      [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  vips_cache_set_max(0);
  vips_operation_block_set("VipsForeignLoad", TRUE);
  for (const char* loader : kAllowedLoaders) vips_operation_block_set(loader, FALSE);
  return true;
}

DecodedPicture DecodePictureBytes(std::span<const std::byte> bytes, std::string_view name,
                                  bool wantPixelHash) {
  // A TIFF-shaped raw file (DNG, NEF, ARW, ...) would open in vips as the small picture or the
  // sensor's samples its first directory holds: libraw is asked first, and says no to a TIFF
  // that is no camera's raw file.
  const bool rawName = HasRawName(name) || LooksLikeTiff(bytes);
  if (rawName) {
    auto raw = DecodeRaw(bytes, wantPixelHash);
    if (raw && (raw->sample || raw->notReadReason == picture_not_read::kTooManyPixels)) {
      return std::move(*raw);
    }
  }
  std::optional<DecodedPicture> picture = DecodeWithVips(bytes, std::nullopt, wantPixelHash);
  if (picture && picture->sample) return std::move(*picture);
  // A raw file of a shape of its own (ORF, RW2, RAF, CR3) under another name.
  if (!rawName) {
    if (auto raw = DecodeRaw(bytes, wantPixelHash); raw && raw->sample) return std::move(*raw);
  }
  return picture ? std::move(*picture) : NotRead(picture_not_read::kNotAPicture);
}

DecodedPicture DecodePictureFile(int descriptor, std::string_view name, bool wantPixelHash) {
  struct stat facts {};
  if (fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    return NotRead(picture_not_read::kUnreadable);
  }
  if (static_cast<std::uint64_t>(facts.st_size) > kMaxPictureFileBytes) {
    return NotRead(picture_not_read::kTooLarge);
  }
  std::vector<std::byte> bytes(static_cast<std::size_t>(facts.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got =
        pread(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return NotRead(picture_not_read::kUnreadable);
    if (got == 0) break;  // shorter than it was a moment ago: decoded as what is there
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return DecodePictureBytes(bytes, name, wantPixelHash);
}

}  // namespace corvane
