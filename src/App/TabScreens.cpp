/*
 * Builds a fresh root screen for each of the shell's four tabs and returns them in tab order; each
 * call makes new screens.
 */
#include "src/App/TabScreens.h"

#include "src/UI/App/AppViewController.h"
#include "src/UI/Home/HomeViewController.h"
#include "src/UI/News/NewsViewController.h"
#include "src/UI/User/AdministrateViewController.h"

namespace marlevo {

std::vector<std::shared_ptr<platform::ViewController>> TabScreens::make() {
    return {
        platform::ViewController::make<HomeViewController>(),
        platform::ViewController::make<NewsViewController>(),
        platform::ViewController::make<AppViewController>(),
        platform::ViewController::make<AdministrateViewController>(),
    };
}

}  // namespace marlevo
