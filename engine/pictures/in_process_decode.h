#pragma once

// Decoding in the process that calls it: only the decoder process does this, where a crash, a
// hang or a flood of memory costs one picture.

#include <cstddef>
#include <span>
#include <string_view>

#include "engine/pictures/picture_decoder.h"

namespace corvane {

// Once, before the first decode; false where the decoding libraries could not start.
bool StartPictureDecoding(const char* programName);

// The picture in an open file, read from its start with positioned reads: the file's offset,
// which the engine's copy of the descriptor shares, stays where it was.
DecodedPicture DecodePictureFile(int descriptor, std::string_view name, bool wantPixelHash);

DecodedPicture DecodePictureBytes(std::span<const std::byte> bytes, std::string_view name,
                                  bool wantPixelHash);

}  // namespace corvane
