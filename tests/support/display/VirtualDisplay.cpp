/*
 * Runs an Xvfb server as a child process and drives it over one Xlib connection. Start forks the
 * server, waits on a pipe for its display number, then connects and checks for XTEST. The object
 * owns both process and connection, and the destructor ends them. Input goes through XTEST or
 * plain X requests followed by a sync, so the server has handled a request when the method
 * returns. Windows are bare X ids, with 0 for none.
 */
#include "display/VirtualDisplay.h"

#include <csignal>
#include <cstring>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_display {

namespace {

Display* X(void* d) { return static_cast<Display*>(d); }

// Xvfb tells the display number it took on a pipe once it accepts clients.
std::string ReadDisplayNumber(int fd, std::chrono::milliseconds timeout) {
  // Text is gathered across reads, as a read may end before the newline: "1" then "2\n" gives
  // "12".
  std::string text;
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    // Waiting in slices of 100 ms lets the deadline be checked even when the server writes
    // nothing.
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[32];
    const ssize_t n = read(fd, buf, sizeof buf);
    // End of file means no process holds the write end any more, as when the child exits early, so
    // the wait ends at once.
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.find('\n') != std::string::npos) return text.substr(0, text.find('\n'));
  }
  return {};
}

// IsViewable also requires every ancestor to be mapped, so a mapped child of a hidden window does
// not count.
bool Mapped(Display* d, Window w) {
  XWindowAttributes a;
  return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// Depth first, a window before its children, with an exact title match. A match that is not
// viewable does not end the search, which goes on below it.
unsigned long Search(Display* d, Window w, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    const bool match = title == name;
    XFree(name);
    if (match && Mapped(d, w)) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
  unsigned long found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = Search(d, children[i], title);
  if (children) XFree(children);
  return found;
}

}  // namespace

std::unique_ptr<VirtualDisplay> VirtualDisplay::Start(std::string& reason, int width, int height) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) {
    reason = "pipe failed";
    return nullptr;
  }
  // The depth of 24 matters to Grab, whose shifts expect 8 bits each of red, green and blue.
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFd[0]);
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    const std::string fd = std::to_string(pipeFd[1]);
    // The display server is not under test: libraries preloaded for the tests stay out of it.
    unsetenv("LD_PRELOAD");
    // The pipe's write end stays open across exec and its number goes to -displayfd, which lets
    // the server pick a free display. With -noreset the server keeps its state when the last
    // client leaves.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  // While the parent held this end too, ReadDisplayNumber could not see end of file after the
  // child's exit.
  close(pipeFd[1]);
  if (pid < 0) {
    close(pipeFd[0]);
    reason = "fork failed";
    return nullptr;
  }
  // The constructor is private, so make_unique cannot be used. Once server_ is set, each early
  // return destroys the object, which also stops and reaps the child.
  std::unique_ptr<VirtualDisplay> v(new VirtualDisplay());
  v->server_ = pid;
  const std::string number = ReadDisplayNumber(pipeFd[0], std::chrono::seconds(20));
  close(pipeFd[0]);
  if (number.empty()) {
    reason = "Xvfb did not start (is the xvfb package installed?)";
    return nullptr;
  }
  v->name_ = ":" + number;
  v->display_ = XOpenDisplay(v->name_.c_str());
  if (!v->display_) {
    reason = "cannot connect to Xvfb on " + v->name_;
    return nullptr;
  }
  int event, error, major, minor;
  if (!XTestQueryExtension(X(v->display_), &event, &error, &major, &minor)) {
    reason = "Xvfb has no XTEST extension";
    return nullptr;
  }
  Display* d = X(v->display_);
  // A window must be viewable to take the focus, so FocusAway's target is mapped and synced before
  // Start returns.
  v->other_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 8, 8, 0, 0, 0);
  XMapWindow(d, v->other_);
  XSync(d, False);
  return v;
}

VirtualDisplay::~VirtualDisplay() {
  if (display_) XCloseDisplay(X(display_));
  // The check matters: kill with a pid of -1 would signal every process the user may signal.
  // waitpid then reaps the child, so no zombie is left.
  if (server_ > 0) {
    kill(server_, SIGTERM);
    int status = 0;
    waitpid(server_, &status, 0);
  }
}

void VirtualDisplay::Flush() { XSync(X(display_), False); }

// Searches the whole tree again every 50 ms; a timeout of zero returns 0 without searching.
unsigned long VirtualDisplay::FindWindow(const std::string& title, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    if (const unsigned long w = Search(X(display_), DefaultRootWindow(X(display_)), title)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

bool VirtualDisplay::Geometry(unsigned long window, int& x, int& y, int& width, int& height) {
  Display* d = X(display_);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, window, &a)) return false;
  Window child;
  // The attributes give a position relative to the parent, so the window's origin is translated to
  // root coordinates instead.
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  width = a.width;
  height = a.height;
  return true;
}

void VirtualDisplay::MoveMouse(unsigned long window, int x, int y) {
  int wx = 0, wy = 0, w = 0, h = 0;
  Geometry(window, wx, wy, w, h);
  // XTEST wants screen coordinates: point (10, 20) in a window at (100, 50) becomes (110, 70).
  // Screen -1 means the one the pointer is on.
  XTestFakeMotionEvent(X(display_), -1, wx + x, wy + y, CurrentTime);
  Flush();
}

void VirtualDisplay::MouseButton(int button, bool down) {
  XTestFakeButtonEvent(X(display_), static_cast<unsigned int>(button), down ? True : False, CurrentTime);
  Flush();
}

void VirtualDisplay::Key(const std::string& keysymName, bool down) {
  const KeySym sym = XStringToKeysym(keysymName.c_str());
  // The event names a physical key, not a character, so modifiers such as Shift need their own Key
  // calls.
  const KeyCode code = XKeysymToKeycode(X(display_), sym);
  XTestFakeKeyEvent(X(display_), code, down ? True : False, CurrentTime);
  Flush();
}

void VirtualDisplay::FocusWindow(unsigned long window) {
  XSetInputFocus(X(display_), window, RevertToParent, CurrentTime);
  Flush();
}

void VirtualDisplay::FocusAway() { FocusWindow(other_); }

void VirtualDisplay::Close(unsigned long window) {
  Display* d = X(display_);
  // This asks the client to close and destroys nothing itself. With an empty event mask, the event
  // goes to the client that created the window.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &e);
  Flush();
}

void VirtualDisplay::Resize(unsigned long window, int width, int height) {
  XResizeWindow(X(display_), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  Flush();
}

Image VirtualDisplay::Grab(unsigned long window) {
  Image out;
  Display* d = X(display_);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, window, &a)) return out;
  XImage* img = XGetImage(d, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!img) return out;
  out.width = a.width;
  out.height = a.height;
  out.pixels.resize(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height));
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      // A pixel of 0x336699 gives r 0x33, g 0x66 and b 0x99.
      const unsigned long p = XGetPixel(img, x, y);
      out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x)] =
          Pixel{static_cast<std::uint8_t>((p & img->red_mask) >> 16), static_cast<std::uint8_t>((p & img->green_mask) >> 8),
                static_cast<std::uint8_t>(p & img->blue_mask)};
    }
  XDestroyImage(img);
  return out;
}

}  // namespace testing_display
