#pragma once

// The decoder process's side of the socket: a request and a descriptor in, a reply out, until
// the engine closes its end.

#include <functional>

#include "engine/pictures/picture_decoder.h"
#include "engine/pictures/picture_wire.h"

namespace corvane {

using DecodeOne = std::function<DecodedPicture(int descriptor, const picture_wire::Request&)>;

// Whether `socket` is the engine's: a Unix socket of messages.
bool IsEngineSocket(int socket);

// The process's exit status: 0 once the engine closed the socket.
int ServePictureRequests(int socket, const DecodeOne& decode);

}  // namespace corvane
