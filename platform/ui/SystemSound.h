#pragma once

#include <string>
#include <vector>

namespace platform {

// The device's short interface sounds. There is no speaker here: every sound asked for is
// recorded, in order, so a test or the console can tell what the user would have heard.
class SystemSound {
public:
    // The sound the chat view plays when a message goes out or the conversation is refreshed.
    static constexpr char kMessageSent[] = "message-sent";

    // The current app environment's sounds.
    static SystemSound& shared();

    void play(const std::string& name);
    // The sounds played so far, oldest first.
    const std::vector<std::string>& played() const { return played_; }
    // How many times that sound has played.
    std::size_t count(const std::string& name) const;

private:
    std::vector<std::string> played_;
};

}  // namespace platform
