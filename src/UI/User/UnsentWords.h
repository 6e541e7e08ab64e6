#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace marlevo {

// The words of the chat's messages that did not go out, given back to its text field. They come
// back in the order they were sent, whatever order their failures come in, ahead of what the user
// has typed since (which stays as it is); one space parts each from the next.
class UnsentWords {
public:
    // The field's new text, with the words of the message sent as the order-th given back into
    // the field's text now.
    std::string giveBack(std::uint64_t order, const std::string& words, const std::string& field);
    // The field was emptied (sent, say): words given back from now on start afresh.
    void forget();

private:
    struct Unsent {
        std::uint64_t order;
        std::string words;
    };

    // The given-back words, joined as the field starts with them.
    std::string joined() const;

    std::vector<Unsent> unsent_;
};

}  // namespace marlevo
