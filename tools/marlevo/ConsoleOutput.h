#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace marlevo::console {

// The stream every line the console prints goes through: a line is written to the target once it
// is whole (or at a flush), with its control characters (C0 and C1, as screen text shows them)
// and any byte that is not part of a UTF-8 character escaped, so that no text from the server or
// the app acts on the terminal.
class ConsoleOutput : public std::ostream {
public:
    explicit ConsoleOutput(std::ostream& target);
    ~ConsoleOutput() override;
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

    // The text as it is printed: every line's control characters and stray bytes escaped, line
    // ends kept.
    static std::string escapedLines(std::string_view text);

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(std::ostream& target) : target_(target) {}
        // Writes what is pending but an unfinished character at its end.
        void writePending(bool all);

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    private:
        std::ostream& target_;
        std::string pending_;
    };

    Buffer buffer_;
};

}  // namespace marlevo::console
