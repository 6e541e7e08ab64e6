#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace marlevo::console {

// What the tab key makes of a file name argument (of pick and snap), written as the command line
// reads it: the rest of the line as it stands, or one text in double quotes (a quote and a
// backslash inside escaped with a backslash). "~" and "~/..." are the home HomePath names. The name is
// completed from the folder it names: as far as the files that begin with it have in common; a folder's whole
// name ends in "/", a file's in a space after it. A name with a space in it is written in quotes (so the line
// still reads as the one name, however it goes on), and a name in an open quote is completed inside it; the
// quote is closed after a file's whole name.
class FileNameCompletion {
public:
    // The argument typed so far (from its first character up to the cursor).
    explicit FileNameCompletion(std::string_view typed);

    // The argument as it then stands: the typed one when nothing could be added.
    const std::string& completed() const { return completed_; }
    // When nothing could be added and more than one name fits: their names (a folder's with "/").
    const std::vector<std::string>& candidates() const { return candidates_; }
    // Whether some file or folder begins with what was typed.
    bool matched() const { return matched_; }

private:
    std::string completed_;
    std::vector<std::string> candidates_;
    bool matched_ = false;
};

}  // namespace marlevo::console
