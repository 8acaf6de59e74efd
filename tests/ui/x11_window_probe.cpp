// Waits for a top-level window whose title begins with a given text, prints its title, and
// asks it to close the way a window manager's close button does (WM_DELETE_WINDOW).
//
//   x11_window_probe TITLE_PREFIX [TIMEOUT_SECONDS]
//
// Exit status: 0 when the window was found and asked to close, 1 on timeout, 2 on a usage error
// or when the X server cannot be reached.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};

std::optional<std::string> Utf8Title(Display* display, Window window) {
  const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, netWmName, 0, 4096, False, utf8, &type, &format, &count,
                         &remaining, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  const std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
  if (type != utf8 || format != 8) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(data), count);
}

std::optional<std::string> Title(Display* display, Window window) {
  if (auto title = Utf8Title(display, window)) return title;
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return std::nullopt;
  const std::unique_ptr<char, XFreeDeleter> owned(name);
  return std::string(name);
}

// Searches the window tree depth first; a window manager may have reparented the window.
std::optional<Window> FindWindow(Display* display, Window parent, const std::string& prefix,
                                 std::string& title) {
  Window root = 0;
  Window ignored = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &ignored, &children, &count) == 0) return std::nullopt;
  const std::unique_ptr<Window, XFreeDeleter> owned(children);
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      if (auto found = Title(display, children[i]); found && found->starts_with(prefix)) {
        title = *found;
        return children[i];
      }
    }
    if (auto found = FindWindow(display, children[i], prefix, title)) return found;
  }
  return std::nullopt;
}

void AskToClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: x11_window_probe TITLE_PREFIX [TIMEOUT_SECONDS]\n");
    return 2;
  }
  const std::string prefix = argv[1];
  const int timeoutSeconds = argc == 3 ? std::atoi(argv[2]) : 30;
  const DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "x11_window_probe: cannot open the display\n");
    return 2;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string title;
    if (auto window = FindWindow(display.get(), DefaultRootWindow(display.get()), prefix, title)) {
      std::printf("%s\n", title.c_str());
      std::fflush(stdout);
      AskToClose(display.get(), *window);
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::fprintf(stderr, "x11_window_probe: no window titled '%s...' within %d s\n", prefix.c_str(),
               timeoutSeconds);
  return 1;
}
