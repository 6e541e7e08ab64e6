#pragma once

namespace platform {

class View;

// The view moved, was resized or scrolled its content, or joined a superview: the tables inside it
// (and the view itself, when `itself` is set and it is a table) may now show other rows, so each
// table that holds rows lays them out again at the next layout pass.
void tablesInsideMayShowOtherRows(View& view, bool itself);

}  // namespace platform
