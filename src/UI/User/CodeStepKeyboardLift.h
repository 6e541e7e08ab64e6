#pragma once

namespace platform {
class View;
}

namespace marlevo {

// How the code step's view rides up while a field is edited, so that the keyboard leaves the field
// in sight, and comes back to rest under the bars when the keyboard goes. Every display but one of
// 640 x 1136 pixels moves it by a table of the field and the flow; each move is animated over
// 0.3 s. The phone change, with its extra field at the top, moves the view further than the other
// flows. On the 640 x 1136 display, where the table moves nothing, the view rises only as far as
// its submit button needs to show above the keyboard.
class CodeStepKeyboardLift {
public:
    // The fields of the code step, top to bottom.
    enum class Field { NewNumber, Code, Password, Confirmation };

    static constexpr double kMoveDuration = 0.3;
    // How far above the keyboard's top the submit button stays.
    static constexpr double kSubmitClearance = 6;

    // Where the view rests when no field moves it.
    static double restPosition();
    // Whether the keyboard can cover the fields.
    static bool keyboardMovesView();

    // The field began editing: the view moves as far as the flow asks, or as the submit button (a
    // subview of the view) needs.
    static void fieldBegan(platform::View& view, Field field, bool changePhone, const platform::View& submit);
    // The view back at rest.
    static void rest(platform::View& view);

private:
    static void moveTo(platform::View& view, double y);
    // The view's top (from its rest position up) that keeps the submit button above the keyboard.
    static double clearingSubmit(const platform::View& view, const platform::View& submit);
};

}  // namespace marlevo
