#include "engine/pictures/helper_decoder.h"

namespace corvane {

// This build reads no pictures.

std::string InstalledPictureDecoderProgram() { return {}; }

std::unique_ptr<PictureDecoder> MakePictureDecoder() { return nullptr; }

std::unique_ptr<PictureDecoder> MakePictureDecoder(const PictureDecoderProcesses& /*processes*/) {
  return nullptr;
}

}  // namespace corvane
