#pragma once

namespace platform {
class View;
}

namespace marlevo {

// How the code step's view rides up while a field is edited, so that the keyboard leaves the field
// in sight, and comes back to rest under the bars when the keyboard goes. Every display but one of
// 640 x 1136 pixels moves it; each move is animated over 0.3 s. The phone change, with its extra
// field at the top, moves the view further than the other flows.
class CodeStepKeyboardLift {
public:
    // The fields of the code step, top to bottom.
    enum class Field { NewNumber, Code, Password, Confirmation };

    static constexpr double kMoveDuration = 0.3;

    // Where the view rests when no field moves it.
    static double restPosition();
    // Whether the keyboard can cover the fields.
    static bool keyboardMovesView();

    // The field began editing: the view moves as far as the flow asks.
    static void fieldBegan(platform::View& view, Field field, bool changePhone);
    // The view back at rest.
    static void rest(platform::View& view);

private:
    static void moveTo(platform::View& view, double y);
};

}  // namespace marlevo
