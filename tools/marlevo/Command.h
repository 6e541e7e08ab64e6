#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace marlevo::console {

// What a command points at on screen: a view's tag ("#12") or a text it shows.
struct Target {
    std::string text;
    std::optional<int> tag;
    // "*" (unquoted) in type: the input being edited.
    bool editing = false;

    bool operator==(const Target&) const = default;
};

// One console command, as the parser reads it from a line.
struct Command {
    enum class Kind {
        Nothing,  // a blank line or a comment
        Tap,
        Row,
        Type,
        Return,
        Back,
        Swipe,
        Scroll,
        Alert,
        Tab,
        Push,
        Network,
        Wait,
        Open,
        Page,
        Link,
        Share,
        Snap,
        Expect,
        Screen,
        Help,
        Quit,
        Delete,
        Opened,
        Pick,
        Hold,
        Erase,
        Drag,
        Clear,
    };
    enum class Direction { Left, Right, Back, Up, Down, End };

    Kind kind = Kind::Nothing;
    // tap: what to tap; type and clear: the field.
    Target target;
    // type: the text; alert: the button; tab: the title (when no index); open: the class name;
    // snap: the file; expect: the text; share: the result (success, failure or cancel); pick: the
    // picture's file, or "cancel".
    std::string text;
    // open: what the screen is opened with ("" when nothing).
    std::string argument;
    // row, hold, delete, "tap TEXT in row S N" and "row N TEXT": the section and row; tab: the index;
    // link: the link's number; erase: how many characters.
    int section = 0;
    int row = 0;
    // tap (also "row N TEXT"): only inside the cell of that row.
    bool inRow = false;
    // "tap VIEW at X Y": the point in the view; drag: the points it passes, x and y in turn.
    std::vector<double> points;
    std::optional<int> index;
    // swipe and scroll.
    Direction direction = Direction::Left;
    // network on or off.
    bool on = false;
    // wait.
    double seconds = 0;
    // push: the payload, a JSON object.
    platform::Value payload;

    bool operator==(const Command&) const = default;
};

}  // namespace marlevo::console
