/*
 * Checks DecodePictureFile, the in-process decoder, on pictures that the test helpers write
 * through libvips into a folder. Each test saves or hand-builds a file and opens it through the
 * fixture's Decode. It then checks either the sample (format name, upright size, the mark in the
 * top-left corner, the pixel hash) or the reason given when no sample comes back. Decoding is
 * started once for the whole suite, so every test shares that start. The failures covered are a
 * file cut short, bytes that no allowed loader takes, and a header claiming too many pixels; the
 * last test checks that decoding leaves the descriptor's offset where the caller put it.
 */
#include "engine/pictures/in_process_decode.h"

#include <unistd.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/pictures/picture_limits.h"
#include "tests/engine/pictures/test_pictures.h"
#include "tests/engine/pictures/tiny_dng.h"

namespace corvane {
namespace {

using testing::MarkedPicture;
using testing::SavePicture;
using testing::ShowsMarkTopLeft;

class InProcessDecodeTest : public ::testing::Test {
 protected:
  // Runs once before the suite's tests. vips has to be started before StartPictureDecoding, and a
  // failed start is reported as a fatal failure of the suite's set-up.
  static void SetUpTestSuite() {
    testing::StartVipsForTests();
    ASSERT_TRUE(StartPictureDecoding("engine_tests"));
  }

  // Opens the named file in the fixture's folder and decodes it from the descriptor, with the name
  // passed alongside. The pixel hash is computed only when asked for; otherwise the sample's
  // pixelHash stays 0, as the first test checks.
  DecodedPicture Decode(const std::string& name, bool wantPixelHash = false) const {
    const platform::FileDescriptor file = testing::OpenPicture(folder_.PathOf(name));
    EXPECT_TRUE(file.IsOpen()) << name;
    return DecodePictureFile(file.Get(), name, wantPixelHash);
  }

  // The folder each test writes its pictures into: PathOf gives the full path of a name in it, and
  // Write sets a file's bytes.
  testing::PictureFolder folder_;
};

TEST_F(InProcessDecodeTest, EachFormatDecodesUprightWithItsNameAndSize) {
  struct Case {
    const char* file;
    const char* options;
    const char* format;
  };
  // The options are added to the path when saving, so vips chooses the saver from the extension
  // and reads the bracketed options; for a.heic they ask for HEVC compression. The third column is
  // the format name the decoder must report.
  const Case cases[] = {{"a.jpg", "", "jpeg"},
                        {"a.png", "", "png"},
                        {"a.webp", "", "webp"},
                        {"a.gif", "", "gif"},
                        {"a.tif", "", "tiff"},
                        {"a.bmp", "", "bmp"},
                        {"a.heic", "[compression=hevc]", "heif"},
                        {"a.avif", "", "avif"},
                        {"a.jxl", "", "jxl"}};
  // 96 by 64 is wider than it is tall, so a width and height given the wrong way round would show.
  const testing::TestImage picture = MarkedPicture(96, 64);
  for (const Case& each : cases) {
    SavePicture(picture.get(), folder_.PathOf(each.file) + each.options);
    const DecodedPicture decoded = Decode(each.file);
    // ASSERT stops this case before sample is dereferenced, and the reason is printed to show why
    // the decode failed.
    ASSERT_TRUE(decoded.sample) << each.file << ": " << decoded.notReadReason;
    EXPECT_EQ(decoded.sample->format, each.format) << each.file;
    EXPECT_EQ(decoded.sample->width, 96U) << each.file;
    EXPECT_EQ(decoded.sample->height, 64U) << each.file;
    EXPECT_TRUE(ShowsMarkTopLeft(*decoded.sample)) << each.file;
    // No hash was asked for, so it must be left at 0.
    EXPECT_EQ(decoded.sample->pixelHash, 0U) << each.file;
  }
}

TEST_F(InProcessDecodeTest, ACameraTurnedPictureIsShownUprightAndAsTallAsItShows) {
  // Stored a quarter turn anticlockwise, with the tag that says to turn it clockwise to show it.
  const testing::TestImage upright = MarkedPicture(96, 64);
  const testing::TestImage stored = testing::Turned(upright.get(), VIPS_ANGLE_D270);
  vips_image_set_int(stored.get(), VIPS_META_ORIENTATION, 6);
  SavePicture(stored.get(), folder_.PathOf("turned.jpg"));
  const DecodedPicture decoded = Decode("turned.jpg");
  ASSERT_TRUE(decoded.sample) << decoded.notReadReason;
  // The decoder applies the tag, so the size reported is the shown 96 by 64 and not the stored 64
  // by 96.
  EXPECT_EQ(decoded.sample->width, 96U);
  EXPECT_EQ(decoded.sample->height, 64U);
  EXPECT_TRUE(ShowsMarkTopLeft(*decoded.sample));
}

TEST_F(InProcessDecodeTest, TransparencyIsLaidOnWhite) {
  // The third argument gives four bands, so the saved PNG has an alpha channel for the corner and
  // centre checks below.
  SavePicture(MarkedPicture(64, 64, 4).get(), folder_.PathOf("alpha.png"));
  const DecodedPicture decoded = Decode("alpha.png");
  ASSERT_TRUE(decoded.sample) << decoded.notReadReason;
  // MeanLevel is taken over an 8-pixel square at the corner. A value above 245 means the
  // transparent part was laid over white, not black.
  EXPECT_GT(testing::MeanLevel(*decoded.sample, 0, 0, 8), 245);   // transparent corner
  EXPECT_LT(testing::MeanLevel(*decoded.sample, 28, 28, 8), 10);  // opaque black centre
}

TEST_F(InProcessDecodeTest, AGifIsItsFirstFrame) {
  // Two frames stacked: the first marked top-left, the second all bright.
  const testing::TestImage first = MarkedPicture(64, 48);
  const testing::TestImage second = MarkedPicture(64, 48);
  VipsImage* bright = nullptr;
  // vips_linear1 computes 0 × pixel + 250, so every pixel of the second frame becomes 250, cast
  // back to uchar.
  ASSERT_EQ(vips_linear1(second.get(), &bright, 0.0, 250.0, "uchar", TRUE, nullptr), 0);
  const testing::TestImage brightFrame(bright);
  VipsImage* frames = nullptr;
  // Stacked vertically, the two 64 by 48 frames make one image 64 wide and 96 tall.
  ASSERT_EQ(vips_join(first.get(), brightFrame.get(), &frames, VIPS_DIRECTION_VERTICAL, nullptr),
            0);
  const testing::TestImage animation(frames);
  // page-height tells the GIF saver that each 48 rows make one frame, so the 96 rows are saved as
  // two frames.
  vips_image_set_int(animation.get(), "page-height", 48);
  SavePicture(animation.get(), folder_.PathOf("moving.gif"));
  const DecodedPicture decoded = Decode("moving.gif");
  ASSERT_TRUE(decoded.sample) << decoded.notReadReason;
  // The height is one frame's 48, not the 96 of the whole stack.
  EXPECT_EQ(decoded.sample->height, 48U);
  EXPECT_TRUE(ShowsMarkTopLeft(*decoded.sample));
}

TEST_F(InProcessDecodeTest, ThePixelHashIsOfThePixelsAsShownWhateverTheFormat) {
  const testing::TestImage upright = MarkedPicture(80, 48);
  SavePicture(upright.get(), folder_.PathOf("same.png"));
  // The bracketed option asks vips for lossless WebP, so the pixels match the PNG's exactly. The
  // file on disk is named same.webp, and that is the name decoded below.
  SavePicture(upright.get(), folder_.PathOf("same.webp[lossless]"));
  const testing::TestImage stored = testing::Turned(upright.get(), VIPS_ANGLE_D270);
  vips_image_set_int(stored.get(), VIPS_META_ORIENTATION, 6);
  // The same turned-and-tagged storage as the camera test, now in TIFF. Once turned upright, its
  // hash must match the PNG's.
  SavePicture(stored.get(), folder_.PathOf("same-turned.tif"));
  VipsImage* mirrored = nullptr;
  // A left-right mirror keeps every pixel value but moves each one, so this file differs from the
  // others only in where its pixels sit.
  ASSERT_EQ(vips_flip(upright.get(), &mirrored, VIPS_DIRECTION_HORIZONTAL, nullptr), 0);
  SavePicture(testing::TestImage(mirrored).get(), folder_.PathOf("other.png"));

  // value() throws if decoding failed, so a failed decode fails the test instead of comparing a
  // hash that is not there.
  const std::uint64_t png = Decode("same.png", true).sample.value().pixelHash;
  EXPECT_NE(png, 0U);
  EXPECT_EQ(Decode("same.webp", true).sample.value().pixelHash, png);
  EXPECT_EQ(Decode("same-turned.tif", true).sample.value().pixelHash, png);
  EXPECT_NE(Decode("other.png", true).sample.value().pixelHash, png);
}

TEST_F(InProcessDecodeTest, AFileCutShortIsSaidToBe) {
  // Enough detail that the cut falls inside the picture's data, past its header.
  VipsImage* noise = nullptr;
  // Gaussian noise with mean 128 and sigma 40 compresses poorly. The encoded data therefore fills
  // most of the file, and a cut at two-thirds falls inside it.
  ASSERT_EQ(vips_gaussnoise(&noise, 200, 160, "mean", 128.0, "sigma", 40.0, nullptr), 0);
  const testing::TestImage grain(noise);
  VipsImage* eight = nullptr;
  ASSERT_EQ(vips_cast_uchar(grain.get(), &eight, nullptr), 0);
  const testing::TestImage picture(eight);
  for (const char* name : {"cut.jpg", "cut.png", "cut.webp"}) {
    SavePicture(picture.get(), folder_.PathOf(name));
    const std::string bytes = testing::BytesOf(folder_.PathOf(name));
    // Keeps the first two-thirds of the bytes: a 3,000-byte file is cut to 2,000.
    folder_.Write(name, bytes.substr(0, bytes.size() * 2 / 3));
    const DecodedPicture decoded = Decode(name);
    EXPECT_FALSE(decoded.sample) << name;
    // A cut file must be reported as cut short, not as something that is not a picture.
    EXPECT_EQ(decoded.notReadReason, picture_not_read::kCutShort) << name;
  }
}

TEST_F(InProcessDecodeTest, WhatNoAllowedLoaderTakesIsNotAPicture) {
  // Text under a picture's extension, and an empty file: neither one starts like a picture.
  folder_.Write("notes.jpg", "These are notes, not a photograph.\n");
  folder_.Write("empty.png", "");
  // vips could draw this one, through a loader we keep shut.
  folder_.Write("drawing.png",
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
                "<rect width=\"40\" height=\"20\" fill=\"black\"/></svg>");
  for (const char* name : {"notes.jpg", "empty.png", "drawing.png"}) {
    const DecodedPicture decoded = Decode(name);
    EXPECT_FALSE(decoded.sample) << name;
    // All three files, the SVG included, must give the same reason.
    EXPECT_EQ(decoded.notReadReason, picture_not_read::kNotAPicture) << name;
  }
}

// The CRC of a PNG chunk, over its type and data.
std::uint32_t PngChunkCrc(const std::string& typeAndData) {
  // A bitwise CRC-32 as PNG uses it: start from all ones, fold in each byte lowest bit first, and
  // invert the result at the end.
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const char byte : typeAndData) {
    crc ^= static_cast<std::uint8_t>(byte);
    // 0U - (crc & 1U) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

// Writes the value as four bytes, most significant first, over bytes at to at + 3. The string must
// already be at least that long.
void PutBigEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFFU);
  }
}

TEST_F(InProcessDecodeTest, APictureClaimingTooManyPixelsIsRefusedUnread) {
  SavePicture(MarkedPicture(16, 16).get(), folder_.PathOf("bomb.png"));
  std::string bytes = testing::BytesOf(folder_.PathOf("bomb.png"));
  // The header chunk: its length at 8, "IHDR" at 12, the width at 16, the height at 20.
  ASSERT_EQ(bytes.substr(12, 4), "IHDR");
  // 30,000 by 30,000 claims 900,000,000 pixels. The test expects the decoder to refuse this from
  // the header alone.
  PutBigEndian(bytes, 16, 30'000);
  PutBigEndian(bytes, 20, 30'000);
  // The CRC covers the chunk type and its 13 data bytes, which are 17 bytes from offset 12. It
  // sits right after them, at 12 + 17 = 29. Rewriting it lets the changed header still pass its
  // check.
  PutBigEndian(bytes, 29, PngChunkCrc(bytes.substr(12, 17)));
  folder_.Write("bomb.png", bytes);
  const DecodedPicture decoded = Decode("bomb.png");
  EXPECT_FALSE(decoded.sample);
  EXPECT_EQ(decoded.notReadReason, picture_not_read::kTooManyPixels);
}

TEST_F(InProcessDecodeTest, ACameraRawFileIsItsPreviewTurnedAsTheCameraSays) {
  // The preview stored sideways, the raw file's orientation saying to turn it clockwise.
  const testing::TestImage upright = MarkedPicture(96, 64);
  SavePicture(testing::Turned(upright.get(), VIPS_ANGLE_D270).get(), folder_.PathOf("preview.jpg"));
  const std::string dng =
      testing::TinyDng(testing::BytesOf(folder_.PathOf("preview.jpg")), 64, 96, 6);
  // Under a name of its own, and under a name that hides it.
  for (const char* name : {"camera.dng", "camera.bin"}) {
    folder_.Write(name, dng);
    const DecodedPicture decoded = Decode(name, true);
    ASSERT_TRUE(decoded.sample) << name << ": " << decoded.notReadReason;
    // What comes back is the preview turned upright, reported with format raw and a hash taken.
    EXPECT_EQ(decoded.sample->format, "raw") << name;
    EXPECT_EQ(decoded.sample->width, 96U) << name;
    EXPECT_EQ(decoded.sample->height, 64U) << name;
    EXPECT_TRUE(ShowsMarkTopLeft(*decoded.sample)) << name;
    EXPECT_NE(decoded.sample->pixelHash, 0U) << name;
  }
}

TEST_F(InProcessDecodeTest, TheDescriptorsOffsetStaysWhereItWas) {
  SavePicture(MarkedPicture(32, 32).get(), folder_.PathOf("still.png"));
  const platform::FileDescriptor file = testing::OpenPicture(folder_.PathOf("still.png"));
  // Moves the offset to 5. A decoder that read from the current position, or that left the offset
  // moved, would fail one of the checks below.
  ASSERT_EQ(lseek(file.Get(), 5, SEEK_SET), 5);
  EXPECT_TRUE(DecodePictureFile(file.Get(), "still.png", true).sample);
  // The decoder must read without moving the shared offset, so the caller's position is still 5.
  EXPECT_EQ(lseek(file.Get(), 0, SEEK_CUR), 5);
}

}  // namespace
}  // namespace corvane
