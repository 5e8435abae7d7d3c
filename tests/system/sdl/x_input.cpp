// A small X client for the real-window tests: presses and releases keys by keycode through
// XTest (so that a right-hand modifier comes alone), finds top-level windows by name, and
// asks a window to close as a user does (WM_DELETE_WINDOW).
//   x_input press KEYSYM | release KEYSYM   e.g. Shift_R
//   x_input find NAME                       prints the ids of the windows named NAME
//   x_input close WINDOW
//   x_input focus WINDOW                    waits until it is shown, then gives it the
//                                           keyboard focus (0: no window has it)
//   x_input focus-click WINDOW              takes the focus away, gives it back and clicks
//                                           the left button at once, as a click to focus
//   x_input click-button WINDOW INDEX COUNT  clicks button INDEX (0 leftmost) of a message
//                                            box whose bottom row holds COUNT buttons
// Exits with 0 on success, 1 when the display, key or window is not found, 2 on misuse.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

int pressKey(Display* display, const char* name, bool down) {
    const KeySym keysym = XStringToKeysym(name);
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (keycode == 0) return 1;
    XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
    XSync(display, False);
    return 0;
}

// The window's name: _NET_WM_NAME when set, else WM_NAME, as raw bytes.
std::string windowName(Display* display, Window window) {
    for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
        XTextProperty text{};
        const Atom atom = XInternAtom(display, property, False);
        if (XGetTextProperty(display, window, &text, atom) && text.value) {
            std::string name(reinterpret_cast<const char*>(text.value), text.nitems);
            XFree(text.value);
            return name;
        }
    }
    return {};
}

// Prints every window below parent (itself included) whose name is name.
int findWindows(Display* display, Window parent, const char* name) {
    int found = 0;
    if (windowName(display, parent) == name) {
        std::printf("%lu\n", parent);
        ++found;
    }
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) found += findWindows(display, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

int closeWindow(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return sent ? 0 : 1;
}

bool waitFor(const std::function<bool()>& condition) {
    for (int tries = 0; tries < 1000; ++tries) {
        if (condition()) return true;
        usleep(10000);
    }
    return false;
}

int focusWindow(Display* display, Window window) {
    if (window != None && !waitFor([&] {
            XWindowAttributes attributes{};
            return XGetWindowAttributes(display, window, &attributes) &&
                   attributes.map_state == IsViewable;
        }))
        return 1;
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    return waitFor([&] {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        return focused == window;
    })
               ? 0
               : 1;
}

int focusAndClick(Display* display, Window window) {
    if (focusWindow(display, None) != 0) return 1;
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return 0;
}

// The buttons of a message box: the solid blocks that break its background in its lowest
// rows, as (left, right) spans, and the row through their middle. Empty until the box is
// shown and drawn.
std::vector<std::pair<int, int>> findButtons(Display* display, Window window, int count,
                                             int& middleRow) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return {};
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return {};
    const unsigned long background = XGetPixel(image, 0, 0);
    const auto runs = [&](int y) {
        std::vector<std::pair<int, int>> spans;
        for (int x = 0; x < attributes.width; ++x) {
            if (XGetPixel(image, x, y) == background) continue;
            if (!spans.empty() && spans.back().second == x - 1)
                spans.back().second = x;
            else
                spans.emplace_back(x, x);
        }
        return spans;
    };
    int bottom = -1, top = -1;
    for (int y = attributes.height - 1; y >= 0; --y) {
        const bool row = static_cast<int>(runs(y).size()) == count;
        if (row && bottom < 0) bottom = y;
        if (!row && bottom >= 0) break;
        if (row) top = y;
    }
    std::vector<std::pair<int, int>> buttons;
    if (bottom >= 0) {
        middleRow = (top + bottom) / 2;
        buttons = runs(middleRow);
    }
    XDestroyImage(image);
    return buttons;
}

// Clicks the middle of one button through XTest, once the box is drawn.
int clickButton(Display* display, Window window, int index, int count) {
    std::vector<std::pair<int, int>> buttons;
    int row = 0;
    if (!waitFor([&] {
            buttons = findButtons(display, window, count, row);
            return !buttons.empty();
        }) ||
        index < 0 || index >= count)
        return 1;
    const auto& span = buttons[static_cast<size_t>(index)];
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display),
                          (span.first + span.second) / 2, row, &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return 0;
}

// Errors such as a window that went away end the request, not the program.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    XSetErrorHandler(ignoreErrors);
    const std::string command = argv[1];
    int status = 2;
    if (command == "press" || command == "release") {
        status = pressKey(display, argv[2], command == "press");
    } else if (command == "find") {
        status = findWindows(display, DefaultRootWindow(display), argv[2]) > 0 ? 0 : 1;
    } else if (command == "close") {
        status = closeWindow(display, std::strtoul(argv[2], nullptr, 0));
    } else if (command == "focus") {
        status = focusWindow(display, std::strtoul(argv[2], nullptr, 0));
    } else if (command == "focus-click") {
        status = focusAndClick(display, std::strtoul(argv[2], nullptr, 0));
    } else if (command == "click-button" && argc == 5) {
        status = clickButton(display, std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]),
                             std::atoi(argv[4]));
    }
    XCloseDisplay(display);
    return status;
}
