// Waits for a top-level window whose title begins with a given text, prints its title, and
// acts on it: by default asks it to close the way a window manager's close button does
// (WM_DELETE_WINDOW); with --click X Y presses and releases the left button at that point of the
// window; with --find only looks.
//
//   x11_window_probe TITLE_PREFIX [TIMEOUT_SECONDS] [--click X Y | --find]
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

// Lets the unique_ptr close the X connection on every return from main once it is open.
struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// Buffers that Xlib hands out (property data, fetched names, child lists) must go back through
// XFree.
struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};

// Reads the EWMH title. It returns nullopt on failure, missing data or a wrong type or format, so
// Title can fall back to WM_NAME.
std::optional<std::string> Utf8Title(Display* display, Window window) {
  const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // The length of 4096 counts 32-bit units, so up to 16384 bytes are read; the rest of a longer
  // title is cut off.
  if (XGetWindowProperty(display, window, netWmName, 0, 4096, False, utf8, &type, &format, &count,
                         &remaining, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  // Owned before the type check so that the buffer is freed on the early return too.
  const std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
  if (type != utf8 || format != 8) return std::nullopt;
  // With format 8, `count` is the byte count.
  return std::string(reinterpret_cast<const char*>(data), count);
}

// Prefers _NET_WM_NAME and falls back to the legacy WM_NAME, taken as raw bytes.
std::optional<std::string> Title(Display* display, Window window) {
  if (auto title = Utf8Title(display, window)) return title;
  char* name = nullptr;
  // XFetchName returns zero when the window has no name.
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return std::nullopt;
  const std::unique_ptr<char, XFreeDeleter> owned(name);
  return std::string(name);
}

// Searches the window tree depth first; a window manager may have reparented the window.
std::optional<Window> FindWindow(Display* display, Window parent, const std::string& prefix,
                                 std::string& title) {
  // Only `children` and `count` are used; XQueryTree also fills in the root and the parent.
  Window root = 0;
  Window ignored = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &ignored, &children, &count) == 0) return std::nullopt;
  // A null list, as with no children, is simply not freed, since unique_ptr skips its deleter for
  // null.
  const std::unique_ptr<Window, XFreeDeleter> owned(children);
  // Children come in XQueryTree's order, bottom of the stacking order first. Each one is tested
  // before its own subtree, so the first viewable match found depth first wins.
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      // `title` is written only on a match, so it stays empty when nothing is found.
      if (auto found = Title(display, children[i]); found && found->starts_with(prefix)) {
        title = *found;
        return children[i];
      }
    }
    if (auto found = FindWindow(display, children[i], prefix, title)) return found;
  }
  return std::nullopt;
}

// A WM_PROTOCOLS client message with WM_DELETE_WINDOW as its first long. It is sent with an empty
// event mask, so it goes to the client that created the window.
void AskToClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  // Flushes now, because main returns right after and nothing else would push the request out.
  XFlush(display);
}

// Builds a synthetic button event. `x` and `y` are relative to the window, and
// XTranslateCoordinates derives the root coordinates from them.
void SendButton(Display* display, Window window, int type, int x, int y) {
  XEvent event{};
  event.xbutton.type = type;
  event.xbutton.display = display;
  event.xbutton.window = window;
  event.xbutton.root = DefaultRootWindow(display);
  event.xbutton.subwindow = None;
  event.xbutton.time = CurrentTime;
  event.xbutton.x = x;
  event.xbutton.y = y;
  Window child = 0;
  XTranslateCoordinates(display, window, event.xbutton.root, x, y, &event.xbutton.x_root,
                        &event.xbutton.y_root, &child);
  event.xbutton.same_screen = True;
  event.xbutton.button = Button1;
  // The state shows Button1 held on the release, because X reports the state from just before the
  // event.
  event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
  // Propagation is on, so if the window itself does not select the mask, the event goes to the
  // nearest ancestor that does.
  XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
             &event);
  XFlush(display);
}

void Click(Display* display, Window window, int x, int y) {
  SendButton(display, window, ButtonPress, x, y);
  // A 50 ms gap between press and release.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  SendButton(display, window, ButtonRelease, x, y);
}

// Returns 2 so that callers can pass its result straight out of main.
int Usage() {
  std::fprintf(stderr,
               "usage: x11_window_probe TITLE_PREFIX [TIMEOUT_SECONDS] [--click X Y | --find]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string prefix = argv[1];
  int timeoutSeconds = 30;
  enum class Action { Close, Click, Find } action = Action::Close;
  int clickX = 0;
  int clickY = 0;
  // The timeout is taken only as the first argument after the prefix, and atoi turns text that is
  // not a number into 0. A later action flag replaces an earlier one. "--click" in a later
  // position without two values following ends in Usage.
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--find") {
      action = Action::Find;
    } else if (argument == "--click" && i + 2 < argc) {
      action = Action::Click;
      clickX = std::atoi(argv[++i]);
      clickY = std::atoi(argv[++i]);
    } else if (i == 2) {
      timeoutSeconds = std::atoi(argv[i]);
    } else {
      return Usage();
    }
  }
  // A null display name makes Xlib use the DISPLAY environment variable.
  const DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "x11_window_probe: cannot open the display\n");
    return 2;
  }
  // A timeout of 0 or less lets the loop end almost at once, and the program exits with 1.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  // Each pass searches the whole tree again from the root, then sleeps 100 ms.
  while (std::chrono::steady_clock::now() < deadline) {
    std::string title;
    if (auto window = FindWindow(display.get(), DefaultRootWindow(display.get()), prefix, title)) {
      // The title is flushed before acting, so a reader of the pipe sees it even if the action
      // delays the exit.
      std::printf("%s\n", title.c_str());
      std::fflush(stdout);
      if (action == Action::Close) AskToClose(display.get(), *window);
      if (action == Action::Click) Click(display.get(), *window, clickX, clickY);
      // Every action ends with status 0 once the window is found.
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::fprintf(stderr, "x11_window_probe: no window titled '%s...' within %d s\n", prefix.c_str(),
               timeoutSeconds);
  return 1;
}
