#pragma once

namespace marlevo {

// What the segment bar tells its owner about taps on its title buttons. Both methods are optional:
// each answers whether the delegate handles it, and the defaults answer false ("not answered"),
// in which case the bar sends nothing further.
class RW_Segment_ViewDelegate {
public:
    virtual ~RW_Segment_ViewDelegate() = default;

    // A button other than the selected one was tapped; the bar has already selected it and made
    // its index the bar's currentIndex.
    virtual bool segmentButChangWithIndex(long long /*index*/) { return false; }
    // The button that was already selected was tapped again.
    virtual bool segmentSelectedCurrentButWithIndex(long long /*index*/) { return false; }
};

}  // namespace marlevo
