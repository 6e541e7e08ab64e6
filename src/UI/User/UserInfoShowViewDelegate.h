#pragma once

namespace marlevo {

// What the Mine tab's header card tells its screen: a tap of "登录" or "注册".
class UserInfoShowViewDelegate {
public:
    virtual ~UserInfoShowViewDelegate() = default;
    virtual void loginEvent() = 0;
    virtual void registerEvent() = 0;
};

}  // namespace marlevo
