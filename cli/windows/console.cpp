#include <fcntl.h>
#include <io.h>
#include <windows.h>
// shellapi.h needs the types of windows.h first.
#include <shellapi.h>

#include <cstdio>
#include <memory>

#include "cli/console.h"
#include "engine/platform/windows/wide_text.h"

namespace corvane::cli {
namespace {

void (*interruptCallback)() = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (interruptCallback != nullptr) interruptCallback();
  return TRUE;
}

struct LocalFreer {
  void operator()(wchar_t** arguments) const { ::LocalFree(arguments); }
};

}  // namespace

// The wide command line is the one the user typed; argv went through the ANSI code page.
std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  const std::unique_ptr<wchar_t*, LocalFreer> arguments(
      ::CommandLineToArgvW(::GetCommandLineW(), &count));
  std::vector<std::string> result;
  for (int i = 1; arguments && i < count; ++i) {
    result.push_back(platform::ToWtf8(arguments.get()[i]));
  }
  return result;
}

void UseBinaryOutput() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void CallOnInterrupt(void (*stop)()) {
  interruptCallback = stop;
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

// _isatty holds for any character device, NUL included: only a console is a terminal here.
bool StandardInputIsTerminal() {
  DWORD mode = 0;
  return _isatty(_fileno(stdin)) != 0 && ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode);
}

// A pipe whose reader went away fails the write on Windows already.
void IgnoreBrokenPipe() {}

}  // namespace corvane::cli
