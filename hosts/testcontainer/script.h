// The test container's script: a stream of commands, one a line, run as each line arrives, so that
// a person or a harness can drive the controls live and read each answer before writing the next
// command. It is read from a regular file, a pipe (whose open waits for a writer, as a reader of a
// pipe does) or standard input ("-"); a folder or a device in the script's place is refused. While
// the script waits for its next line, the window system's application object (when there is one)
// goes on handling the form's and the controls' events.
#pragma once

#include <memory>
#include <string>

namespace testcontainer {

class Script {
public:
    // A line longer than this is refused whole (up to its end) rather than held.
    static constexpr std::size_t kMaxLine = 1 << 20;

    // The script of that name ("-": standard input); null with the reason in *why.
    static std::unique_ptr<Script> Open(const std::string& name, std::string* why);
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    enum class Read {
        Line,     // *text is the next line, without its "\n" or "\r\n"
        TooLong,  // a line longer than kMaxLine was skipped
        End,      // the script ended (a last line without "\n" came as a line before)
        Failed,   // *text is the reason
    };
    Read Next(std::string* text);

private:
    Script(int fd, bool owned, bool regular) : fd_(fd), owned_(owned), regular_(regular) {}
    // Reads what is there, after waiting for it; 0 at the end, -1 with errno on failure.
    long Fill();

    int fd_;
    bool owned_;    // closed at the end (not standard input)
    bool regular_;  // a regular file: reading never waits
    std::string buffer_;
    bool ended_ = false;
};

}  // namespace testcontainer
