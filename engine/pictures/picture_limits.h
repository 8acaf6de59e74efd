#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace corvane {

// A picture whose header claims more pixels than this is refused before it is decoded: a file of
// a few bytes can claim gigapixels (a decompression bomb). 200 megapixels is beyond any camera.
inline constexpr std::uint64_t kMaxPicturePixels = 200'000'000;

// The decoder reads a file whole into its memory; one larger than this is no picture we read.
inline constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{512} << 20;

// How long one picture may take in a decoder process before the process is killed.
inline constexpr std::chrono::milliseconds kPictureDecodeTimeLimit{10'000};

// The address space a decoder process may take: the file, the decoder libraries and their
// working memory for the largest picture allowed, shrunk while it loads.
inline constexpr std::uint64_t kPictureDecoderMemoryLimit = std::uint64_t{3} << 30;

// Decoder processes at once: pictures are decoded on two cores at most.
inline constexpr int kPictureDecoderProcesses = 2;

// Why a file was not read as a picture, as the not-read list shows it.
namespace picture_not_read {
inline constexpr std::string_view kNotAPicture = "not a picture";
inline constexpr std::string_view kCutShort = "cut short";
inline constexpr std::string_view kDamaged = "damaged";
inline constexpr std::string_view kTooManyPixels = "too many pixels";
inline constexpr std::string_view kTooLarge = "too large";
inline constexpr std::string_view kUnreadable = "could not be read";
inline constexpr std::string_view kDecoderCrashed = "the decoder crashed";
inline constexpr std::string_view kDecoderTookTooLong = "the decoder took too long";
inline constexpr std::string_view kDecoderMissing = "the decoder could not be started";
}  // namespace picture_not_read

}  // namespace corvane
