#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "src/Core/Download/DownLoadListOperation.h"
#include "tests/Core/Download/DownloadFixtures.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"

namespace downloadtest {

// One end notice of the queue, as an observer saw it.
struct Notice {
    std::string name;
    const void* object = nullptr;
    platform::Value userInfo;
};

// A fresh environment with the download queue of its own and a fixture server; records every end
// notice the queue posts.
class QueueTest : public testsupport::EnvironmentTest {
protected:
    static constexpr double kLimit = 30;

    QueueTest() {
        for (const char* name : {"RemoteFileOperListSucc", "RemoteFileOperListFailed"}) {
            environment_.env().notificationCenter().addObserver(
                name, nullptr,
                [this](const platform::Notification& n) {
                    notices_.push_back({n.name, n.object, n.userInfo});
                },
                this);
        }
    }
    ~QueueTest() override { environment_.env().notificationCenter().removeObserver(this); }

    std::shared_ptr<marlevo::DownLoadListOperation> queue() {
        return marlevo::DownLoadListOperation::downLoadListOperation();
    }
    std::filesystem::path downloads() const { return environment_.home() / "Documents" / "DownLoad"; }

    // Runs the loop until that many end notices came.
    bool runUntilNotices(std::size_t count) {
        return environment_.loop().runUntil([&] { return notices_.size() >= count; }, kLimit);
    }
    int noticesFor(const std::string& name, const void* object) const {
        int count = 0;
        for (const Notice& notice : notices_) {
            count += notice.name == name && notice.object == object ? 1 : 0;
        }
        return count;
    }

    testsupport::FixtureServer server_;
    std::vector<Notice> notices_;
};

}  // namespace downloadtest
