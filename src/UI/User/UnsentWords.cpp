#include "src/UI/User/UnsentWords.h"

#include <algorithm>

namespace marlevo {

namespace {

constexpr char kSeparator = ' ';

bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

std::string UnsentWords::giveBack(std::uint64_t order, const std::string& words, const std::string& field) {
    // What the user typed since the last words came back, or the whole field when the user has
    // changed those words: then they are the user's own text now.
    std::string typed = field;
    const std::string given = joined();
    if (!unsent_.empty() && field.starts_with(given)) {
        typed = field.substr(given.size());
    } else {
        unsent_.clear();
    }
    const auto later = std::find_if(unsent_.begin(), unsent_.end(),
                                    [order](const Unsent& unsent) { return unsent.order > order; });
    unsent_.insert(later, Unsent{order, words});
    std::string text = joined();
    if (!isBlank(typed)) {
        const std::size_t start = typed.find_first_not_of(kSeparator);
        text += kSeparator + typed.substr(start);
    }
    return text;
}

void UnsentWords::forget() {
    unsent_.clear();
}

std::string UnsentWords::joined() const {
    std::string text;
    for (const Unsent& unsent : unsent_) {
        if (!text.empty()) {
            text += kSeparator;
        }
        text += unsent.words;
    }
    return text;
}

}  // namespace marlevo
