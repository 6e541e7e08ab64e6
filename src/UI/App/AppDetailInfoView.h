#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {
class Label;
}

namespace marlevo {

// The information block of the app screen's detail page: the type, version and update time under
// their captions, then the description. Built by its interface file (AppDetailInfoView()), 320 x
// 160 with a one-line description label 288 wide; the screen makes the description label as high
// as its text and the block 139 points higher than that.
class AppDetailInfoView : public platform::View {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 160;

    // The block as its interface file lays it out.
    static std::shared_ptr<AppDetailInfoView> loadFromNib();

    explicit AppDetailInfoView(platform::Rect frame = {});

    platform::Label* detailInfoTypeLabel() const { return detailInfoTypeLabel_.lock().get(); }
    platform::Label* detailInfoVersionLabel() const { return detailInfoVersionLabel_.lock().get(); }
    platform::Label* detailInfoUpdateTimeLabel() const { return detailInfoUpdateTimeLabel_.lock().get(); }
    platform::Label* detailInfoContentLabel() const { return detailInfoContentLabel_.lock().get(); }

private:
    // Outlets, held without owning them: the block's subviews own the labels.
    std::weak_ptr<platform::Label> detailInfoTypeLabel_;
    std::weak_ptr<platform::Label> detailInfoVersionLabel_;
    std::weak_ptr<platform::Label> detailInfoUpdateTimeLabel_;
    std::weak_ptr<platform::Label> detailInfoContentLabel_;
};

}  // namespace marlevo
