#pragma once

#include <memory>
#include <string>

namespace licytex::test {

// A private X server (Xvfb) and a client of it that finds top-level windows by title and acts on
// them as a user would: a key typed into a window, a window's close box.
class TXSession {
public:
    TXSession();  // starts the server; Available() tells whether it runs
    ~TXSession();
    TXSession(const TXSession&) = delete;
    TXSession& operator=(const TXSession&) = delete;

    bool Available() const;
    std::string DisplayName() const;  // for DISPLAY, e.g. ":7"

    // Whether a top-level window with this exact title is shown, waiting for it up to the timeout.
    bool WaitForWindow(const std::string& title, int timeoutMs);
    // Presses and releases Enter in the window with this title.
    bool PressEnter(const std::string& title);
    // What the close box does: asks the window's owner to close it.
    bool Close(const std::string& title);

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

}  // namespace licytex::test
