// The client's screens that "open" can show, one row each. A new screen adds its row here.
#include "platform/ui/ViewController.h"
#include "src/App/Base/BaseViewController.h"
#include "tools/marlevo/ScreenCatalogue.h"

namespace marlevo::console {

namespace {

template <typename Screen>
ScreenCatalogue::Factory screen() {
    return [] { return platform::ViewController::make<Screen>(); };
}

}  // namespace

ScreenCatalogue ScreenCatalogue::appScreens() {
    ScreenCatalogue catalogue;
    catalogue.add("BaseViewController", screen<BaseViewController>());
    return catalogue;
}

}  // namespace marlevo::console
