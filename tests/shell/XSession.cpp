/*
 * Runs an Xvfb server as a child process, connects to it through Xlib and acts on the windows
 * there by sending them events. The constructor fills the shared state in order: server, display
 * name, connection. If a step fails the connection stays null, so Available() has to be checked
 * before the window calls, which pass it straight to Xlib. Those calls look the window up by title
 * each time and keep no handle.
 */
#include "shell/XSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace licytex::test {

// Server is -1 while there is no process to end, and Client is null without a connection. Defined
// here so that the header needs no X11 includes.
struct TXSession::TState {
    pid_t Server = -1;
    std::string Name;
    Display* Client = nullptr;
};

namespace {

// Starts Xvfb on a display number it chooses itself and reads that number back.
std::optional<std::pair<pid_t, std::string>> StartServer()
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t server = fork();
    if (server == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when Xvfb could not be started. _exit skips the exit handlers and buffers
        // copied from the parent, and the closed pipe ends the parent's read.
        _exit(127);
    }
    // With its own write end open, the parent would never see the end of the pipe and would block
    // if the child died early.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (server < 0 || number.empty()) {
        // Collects the failed child; after a failed fork there is none, and waitpid(-1) would wait
        // for any other child.
        if (server > 0)
            waitpid(server, nullptr, 0);
        return std::nullopt;
    }
    return std::pair{server, ":" + number};
}

std::string Title(Display* display, Window window)
{
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return {};
    std::string title(name);
    XFree(name);
    return title;
}

// Qt puts each top-level window in a frame of its own only under a window manager; without one the
// windows are children of the root.
std::optional<Window> FindWindow(Display* display, const std::string& title)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // Unmapped windows are passed over, so a window counts as found only once it is shown.
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            Title(display, children[i]) == title)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

void SendKey(Display* display, Window window, int type, unsigned keycode)
{
    XKeyEvent key{};
    key.type = type;
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = keycode;
    XEvent event;
    event.xkey = key;
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
}

}  // namespace

TXSession::TXSession() : state_(std::make_unique<TState>())
{
    const auto server = StartServer();
    if (!server)
        return;
    state_->Server = server->first;
    state_->Name = server->second;
    state_->Client = XOpenDisplay(state_->Name.c_str());
}

TXSession::~TXSession()
{
    // The connection is closed while the server still runs, since Xlib ends the process by default
    // when it loses its server.
    if (state_->Client)
        XCloseDisplay(state_->Client);
    // The guard matters: kill with -1 would signal every process this one may signal.
    if (state_->Server > 0) {
        kill(state_->Server, SIGTERM);
        waitpid(state_->Server, nullptr, 0);
    }
}

bool TXSession::Available() const { return state_->Client != nullptr; }

std::string TXSession::DisplayName() const { return state_->Name; }

bool TXSession::WaitForWindow(const std::string& title, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Looks at least once, even with a timeout of 0. With 120 ms it looks at about 0, 50, 100 and
    // 150 ms, then gives up.
    while (!FindWindow(state_->Client, title)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool TXSession::PressEnter(const std::string& title)
{
    const std::optional<Window> window = FindWindow(state_->Client, title);
    if (!window)
        return false;
    const unsigned keycode = XKeysymToKeycode(state_->Client, XK_Return);
    SendKey(state_->Client, *window, KeyPress, keycode);
    SendKey(state_->Client, *window, KeyRelease, keycode);
    // XSendEvent only queues the events; true means they were sent, not that the window has
    // handled them.
    XFlush(state_->Client);
    return true;
}

bool TXSession::Close(const std::string& title)
{
    const std::optional<Window> window = FindWindow(state_->Client, title);
    if (!window)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = *window;
    event.xclient.message_type = XInternAtom(state_->Client, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(state_->Client, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window, whatever
    // events it selected.
    XSendEvent(state_->Client, *window, False, NoEventMask, &event);
    XFlush(state_->Client);
    return true;
}

}  // namespace licytex::test
