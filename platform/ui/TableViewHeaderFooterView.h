#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {

class Label;

// The header or footer of a table section that shows a title: a grey band with the title in its
// text label, 15 points in from the left, centred vertically, in the system font of 14 in dark
// grey. A table makes one for a section whose data source gives a title and whose delegate gives
// no view of its own.
class TableViewHeaderFooterView : public View {
public:
    explicit TableViewHeaderFooterView(std::string title = {});

    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<Label> textLabel_;
};

}  // namespace platform
