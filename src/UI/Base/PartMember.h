#pragma once

#include <memory>

namespace marlevo {

// What a screen's accessor of one of its parts' views gives: the part's member once the part is
// made, an empty one before (the parts are made when the screen's view loads).
//
//     return partMember(headView_, &AppDetailHeadView::titleLabel);
template <typename Part, typename Member>
const Member& partMember(const std::shared_ptr<Part>& part, const Member& (Part::*member)() const) {
    static const Member none{};
    return part ? ((*part).*member)() : none;
}

}  // namespace marlevo
