#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/UI/News/NewDetailViewController.h"
#include "tests/support/ClientFixture.h"

namespace marlevo {

// The article screen against the fixture server: by default the state, counters and comments
// replies are empty successes and the article page is a small HTML page.
class NewDetailTest : public testsupport::ClientFixture {
protected:
    NewDetailTest();

    static std::string page(const std::string& title, const std::string& body = "<p>正文</p>");
    static std::shared_ptr<HomeListDATAS> record(const platform::Value& fields);
    // Pushes the screen with the record and waits for its state, counters and comments requests
    // and, unless told not to, for every reply.
    std::shared_ptr<NewDetailViewController> open(const std::shared_ptr<HomeListDATAS>& article,
                                                  bool answered = true);
    // Runs the loop until the web page has finished loading.
    bool waitForPage(const NewDetailViewController& screen);
    // Presents a plain screen over the article and dismisses it again: the article disappears and
    // comes back.
    void leaveAndComeBack(NewDetailViewController& screen);
    // Opens the share panel and taps the button with the title.
    void tapPanelButton(NewDetailViewController& screen, const std::string& title);
};

}  // namespace marlevo
