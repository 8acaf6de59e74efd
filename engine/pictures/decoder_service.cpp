/*
 * Runs the decoder process's side of the socket. It first sends a ready message. Then, for each
 * message, it reads the request and the descriptors passed with it, decodes through the caller's
 * function, closes every descriptor received and sends one reply. A clean close by the engine ends
 * the loop with status 0; any failed receive or send ends it with 1.
 */
#include "engine/pictures/decoder_service.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/pictures/picture_limits.h"

namespace corvane {
namespace {

// A few descriptors' room: a sender that passes more than one has them all closed.
constexpr std::size_t kDescriptorRoom = 4;

struct Received {
  std::vector<std::byte> message;
  std::vector<int> descriptors;
  bool closed = false;
  bool failed = false;
};

Received ReceiveRequest(int socket) {
  Received received;
  received.message.resize(picture_wire::kMaxMessageBytes);
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kDescriptorRoom)] = {};
  iovec part{received.message.data(), received.message.size()};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  ssize_t got = 0;
  do {
    // MSG_CMSG_CLOEXEC marks each received descriptor close-on-exec as it arrives.
    got = recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    received.closed = got == 0;
    received.failed = got < 0;
    return received;
  }
  received.message.resize(static_cast<std::size_t>(got));
  for (cmsghdr* part_header = CMSG_FIRSTHDR(&header); part_header != nullptr;
       part_header = CMSG_NXTHDR(&header, part_header)) {
    if (part_header->cmsg_level != SOL_SOCKET || part_header->cmsg_type != SCM_RIGHTS) continue;
    // Two descriptors give a cmsg_len of CMSG_LEN(8); minus CMSG_LEN(0) that is 8 bytes, so a
    // count of 2.
    const std::size_t count = (part_header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int descriptor = -1;
      std::memcpy(&descriptor, CMSG_DATA(part_header) + i * sizeof(int), sizeof(int));
      received.descriptors.push_back(descriptor);
    }
  }
  // A cut-off message or descriptor list leaves an empty message, yet the descriptors that did
  // arrive are still returned, so the caller closes them.
  if ((header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) received.message.clear();
  return received;
}

bool Send(int socket, const std::vector<std::byte>& reply) {
  ssize_t sent = 0;
  do {
    sent = send(socket, reply.data(), reply.size(), MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(reply.size());
}

}  // namespace

bool IsEngineSocket(int socket) {
  int type = 0;
  socklen_t size = sizeof type;
  // A descriptor that is not a socket fails getsockopt and gives false.
  return getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_SEQPACKET;
}

int ServePictureRequests(int socket, const DecodeOne& decode) {
  if (!Send(socket, picture_wire::EncodeReady())) return 1;
  for (;;) {
    Received received = ReceiveRequest(socket);
    if (received.closed) return 0;
    if (received.failed) return 1;
    const auto request = picture_wire::DecodeRequest(received.message);
    DecodedPicture picture;
    // Anything but a readable request with exactly one descriptor gets an unreadable reply instead
    // of ending the loop.
    if (request && received.descriptors.size() == 1) {
      picture = decode(received.descriptors.front(), *request);
    } else {
      picture.notReadReason = std::string(picture_not_read::kUnreadable);
    }
    for (const int descriptor : received.descriptors) close(descriptor);
    if (!Send(socket, picture_wire::EncodeReply(picture))) return 1;
  }
}

}  // namespace corvane
