#pragma once

namespace platform {

// The Sina Weibo client, asked only whether the Sina Weibo application is installed on the
// device. No such application exists here: the answer is no unless a test (or the console) says
// otherwise. Main thread only.
class WeiboClient {
public:
    // The current environment's client.
    static WeiboClient& shared();

    bool isAppInstalled() const { return appInstalled_; }
    void setAppInstalled(bool installed) { appInstalled_ = installed; }

private:
    bool appInstalled_ = false;
};

}  // namespace platform
