#pragma once

// What the engine and a decoder process say to each other, one message each way per picture.
// Both ends are built together and run on the same machine: the numbers are in its own order.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pictures/picture_decoder.h"

namespace corvane::picture_wire {

// Longer than any message either end sends.
inline constexpr std::size_t kMaxMessageBytes = std::size_t{16} * 1024;

// What a decoder process says once, when it is ready for its first picture.
std::vector<std::byte> EncodeReady();
bool IsReady(std::span<const std::byte> message);

struct Request {
  std::string name;
  bool wantPixelHash = false;
};

std::vector<std::byte> EncodeRequest(const Request& request);
std::optional<Request> DecodeRequest(std::span<const std::byte> message);

std::vector<std::byte> EncodeReply(const DecodedPicture& picture);
// Nothing where the message is not a whole reply.
std::optional<DecodedPicture> DecodeReply(std::span<const std::byte> message);

}  // namespace corvane::picture_wire
