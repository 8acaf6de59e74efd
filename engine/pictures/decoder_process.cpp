#include "engine/pictures/decoder_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/pictures/picture_wire.h"

namespace corvane {
namespace {

// The sanitizers reserve terabytes of address space for their shadow memory: a limit on it would
// stop their processes from starting.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAddressSpaceLimited = false;
#else
constexpr bool kAddressSpaceLimited = true;
#endif

// Descriptors the child moves out of the way before it sets 0 to 3: none of them may be one of
// those numbers as it is placed.
constexpr int kOutOfTheWay = 10;
constexpr int kExecFailureDescriptor = 3;

// Loading the decoding libraries, before the first picture: not counted in a picture's time.
constexpr std::chrono::seconds kStartTimeLimit{30};

// Between fork and exec only calls safe in a child of a threaded process: no allocation, no lock.
[[noreturn]] void RunChild(char* const* arguments, int socket, int nothing, int execFailure,
                           std::uint64_t memoryLimit) {
  const int socketHigh = fcntl(socket, F_DUPFD_CLOEXEC, kOutOfTheWay);
  const int nothingHigh = fcntl(nothing, F_DUPFD_CLOEXEC, kOutOfTheWay);
  const int failureHigh = fcntl(execFailure, F_DUPFD_CLOEXEC, kOutOfTheWay);
  if (socketHigh < 0 || nothingHigh < 0 || failureHigh < 0 || dup2(socketHigh, 0) < 0 ||
      dup2(nothingHigh, 1) < 0 || dup2(nothingHigh, 2) < 0 ||
      dup3(failureHigh, kExecFailureDescriptor, O_CLOEXEC) < 0) {
    _exit(127);
  }
  close_range(kExecFailureDescriptor + 1, ~0U, 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &byDefault, nullptr);  // an ignored signal stays ignored across exec
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  if (kAddressSpaceLimited && memoryLimit > 0) {
    const rlimit memory{memoryLimit, memoryLimit};
    if (setrlimit(RLIMIT_AS, &memory) != 0) _exit(127);
  }
  execv(arguments[0], arguments);
  const int failure = errno;
  [[maybe_unused]] const ssize_t written = write(kExecFailureDescriptor, &failure, sizeof failure);
  _exit(127);
}

void KillAndReap(pid_t id) {
  kill(id, SIGKILL);
  while (waitpid(id, nullptr, 0) < 0 && errno == EINTR) {
  }
}

bool SendRequest(int socket, const DecodeRequest& request) {
  const std::vector<std::byte> message =
      picture_wire::EncodeRequest({request.name, request.wantPixelHash});
  iovec part{const_cast<std::byte*>(message.data()), message.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  cmsghdr* rights = CMSG_FIRSTHDR(&header);
  rights->cmsg_level = SOL_SOCKET;
  rights->cmsg_type = SCM_RIGHTS;
  rights->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(rights), &request.descriptor, sizeof(int));
  ssize_t sent = 0;
  do {
    sent = sendmsg(socket, &header, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(message.size());
}

// Waits for the socket to have something to read; false when the time ran out first.
bool AwaitReply(int socket, std::chrono::milliseconds timeLimit) {
  const auto deadline = std::chrono::steady_clock::now() + timeLimit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wanted{socket, POLLIN, 0};
    const int ready = poll(&wanted, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;  // the read that follows says what went wrong
  }
}

ssize_t Receive(int socket, std::vector<std::byte>& message) {
  ssize_t got = 0;
  do {
    got = recv(socket, message.data(), message.size(), 0);
  } while (got < 0 && errno == EINTR);
  return got;
}

}  // namespace

std::unique_ptr<DecoderProcess> DecoderProcess::Start(const std::vector<std::string>& command,
                                                      std::uint64_t memoryLimit) {
  if (command.empty()) return nullptr;
  std::vector<std::string> words = command;
  std::vector<char*> arguments;
  arguments.reserve(words.size() + 1);
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);

  int pair[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
  platform::FileDescriptor ours(pair[0]);
  platform::FileDescriptor theirs(pair[1]);
  platform::FileDescriptor nothing(open("/dev/null", O_RDWR | O_CLOEXEC));
  int failurePipe[2] = {-1, -1};
  if (!nothing.IsOpen() || pipe2(failurePipe, O_CLOEXEC) != 0) return nullptr;
  platform::FileDescriptor failureRead(failurePipe[0]);
  platform::FileDescriptor failureWrite(failurePipe[1]);

  const pid_t id = fork();
  if (id < 0) return nullptr;
  if (id == 0) {
    RunChild(arguments.data(), theirs.Get(), nothing.Get(), failureWrite.Get(), memoryLimit);
  }
  theirs = platform::FileDescriptor();
  failureWrite = platform::FileDescriptor();
  // The pipe closes without a word when exec succeeds.
  int failure = 0;
  ssize_t got = 0;
  do {
    got = read(failureRead.Get(), &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  if (got != 0 || !AwaitReply(ours.Get(), kStartTimeLimit)) {
    KillAndReap(id);
    return nullptr;
  }
  std::vector<std::byte> ready(picture_wire::kMaxMessageBytes);
  got = Receive(ours.Get(), ready);
  if (got <= 0 || !picture_wire::IsReady(std::span(ready).first(static_cast<std::size_t>(got)))) {
    KillAndReap(id);
    return nullptr;
  }
  return std::make_unique<DecoderProcess>(id, std::move(ours));
}

DecoderProcess::~DecoderProcess() {
  socket_ = platform::FileDescriptor();
  KillAndReap(id_);
}

DecoderProcess::Answer DecoderProcess::Decode(const DecodeRequest& request,
                                              std::chrono::milliseconds timeLimit) {
  Answer answer;
  if (!SendRequest(socket_.Get(), request)) return answer;
  if (!AwaitReply(socket_.Get(), timeLimit)) {
    answer.outcome = Outcome::TookTooLong;
    return answer;
  }
  std::vector<std::byte> reply(picture_wire::kMaxMessageBytes);
  const ssize_t got = Receive(socket_.Get(), reply);
  if (got <= 0) return answer;
  reply.resize(static_cast<std::size_t>(got));
  auto picture = picture_wire::DecodeReply(reply);
  if (!picture) return answer;
  answer.outcome = Outcome::Answered;
  answer.picture = std::move(*picture);
  return answer;
}

}  // namespace corvane
