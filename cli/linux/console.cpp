/*
 * Linux side of the console calls: arguments past the program name, a terminal check, SIGINT sent
 * to a stored callback, SIGPIPE ignored.
 */
#include <signal.h>
#include <unistd.h>

#include "cli/console.h"

namespace corvane::cli {
namespace {

void (*interruptCallback)() = nullptr;

void OnSignal(int) {
  if (interruptCallback != nullptr) interruptCallback();
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

void UseBinaryOutput() {}

// Stored before the handler goes in, so an early SIGINT already finds the callback.
void CallOnInterrupt(void (*stop)()) {
  interruptCallback = stop;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

void IgnoreBrokenPipe() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace corvane::cli
