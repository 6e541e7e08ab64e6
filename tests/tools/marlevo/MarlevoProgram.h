#pragma once

#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace marlevo::console::programtest {

class TerminalScreen;

// The marlevo program built beside the tests ($MARLEVO_PROGRAM_UNDER_TEST names another), the
// source tree it was built from and the build folder it is in.
std::filesystem::path marlevoProgram();
std::filesystem::path sourceFolder();
std::filesystem::path buildFolder();

// Variables set (or, with an empty value, removed) in a child's environment on top of this one's.
using EnvironmentChanges = std::map<std::string, std::string>;

struct ProgramResult {
    int code = -1;  // the exit code, 128 + the signal that ended it, or -1 when it did not start
    std::string out;
    std::string err;
};

// Runs the program with the arguments in the folder, standard input read from the text, and
// collects what it prints until it ends. Past the limit (real seconds) it is killed.
ProgramResult runMarlevo(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                         const std::string& input, double limitSeconds,
                         const EnvironmentChanges& changes = {});
// The same for another program (a script of the tree, say).
ProgramResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder, const std::string& input, double limitSeconds,
                         const EnvironmentChanges& changes = {});

// The program on a pseudo-terminal, as a person runs it at a terminal: keys go to the terminal's
// input and everything the program prints is read back from it.
class TerminalMarlevo {
public:
    TerminalMarlevo(const std::vector<std::string>& arguments, const EnvironmentChanges& changes);
    // Another program on the terminal, started in the folder.
    TerminalMarlevo(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    const EnvironmentChanges& changes, const std::filesystem::path& folder);
    ~TerminalMarlevo();
    TerminalMarlevo(const TerminalMarlevo&) = delete;
    TerminalMarlevo& operator=(const TerminalMarlevo&) = delete;

    bool started() const { return pid_ > 0; }
    // Writes the bytes to the terminal one at a time, each in a write of its own.
    void typeBytes(std::string_view bytes);
    // Writes the text one character (its UTF-8 bytes) at a time, each in a write of its own, the
    // next once the program has echoed something (or after a second).
    void typeCharacters(std::string_view text);
    // Writes the bytes as a terminal passes on a paste: in writes of the chunk's size, as fast as
    // the program takes them, reading what it prints meanwhile.
    void paste(std::string_view bytes, std::size_t chunk);
    // Sends the program a signal.
    void signal(int number);
    // The terminal's settings as the program left them (its side of the pseudo-terminal).
    termios settings() const;
    // Sets the terminal's settings, as a shell does before it lets a stopped program go on.
    void setSettings(const termios& settings);
    // Makes the window this size (the program is told by SIGWINCH), as a person drags it.
    void resize(int rows, int columns);
    // What the window shows of all that was read so far, row by row (see TerminalScreen).
    std::vector<std::string> screenRows() const;
    // Reads what the program prints until the text shows after the mark, or the limit (real
    // seconds) passes. The mark is then set after the text.
    bool waitFor(std::string_view text, double limitSeconds);
    // Everything read so far.
    const std::string& output() const { return output_; }
    // Waits for the program to end (killed past the limit); its exit code as runMarlevo gives it.
    int waitForExit(double limitSeconds);
    // Closes the terminal, as closing a terminal's window does (a hang-up), and waits for the
    // program to end (killed past the limit); its exit code as runMarlevo gives it.
    int hangUp(double limitSeconds);

private:
    // Reads what is there, waiting up to the milliseconds; false once the terminal is closed.
    bool readSome(int waitMilliseconds);

    pid_t pid_ = -1;
    int terminal_ = -1;
    int status_ = -1;
    std::string output_;
    std::size_t mark_ = 0;
    // Everything read, played as a terminal shows it.
    std::unique_ptr<TerminalScreen> screen_;
};

// What the program printed with the terminal's control sequences taken out: carriage returns,
// CSI sequences ("ESC [ ... letter") and the bell.
std::string withoutTerminalControls(std::string_view text);

}  // namespace marlevo::console::programtest
