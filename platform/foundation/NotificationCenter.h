#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform {

struct Notification {
    std::string name;
    const void* object = nullptr;  // the sender, or nullptr
    Value userInfo;
};

// Delivers named notifications synchronously to the observers added for them. Main thread only:
// work from other threads reaches it through RunLoop::post.
class NotificationCenter {
public:
    enum class ObserverId : std::uint64_t { None = 0 };
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Observes notifications of the given name (every name when empty) from the given sender
    // (any sender when nullptr). The owner names the observer for removeObserver(owner).
    ObserverId addObserver(std::string name, const void* sender, Handler handler,
                           const void* owner = nullptr);

    void removeObserver(ObserverId id);
    // Removes every observer of the owner, or those of the owner for one name. A null owner
    // removes nothing.
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, std::string_view name);

    // Calls the matching observers at once, on this thread, in the order they were added. An
    // observer removed while a post is delivered is not called afterwards; one added is first
    // called for a later post. Posting from an observer is allowed. A handler that throws is
    // logged and the others are still called.
    void post(std::string name, const void* object = nullptr, Value userInfo = {});

private:
    struct Observer {
        ObserverId id;
        std::string name;
        const void* sender;
        const void* owner;
        Handler handler;
        bool removed = false;
    };

    void removeWhere(const std::function<bool(const Observer&)>& match);

    std::vector<std::shared_ptr<Observer>> observers_;
    std::uint64_t nextId_ = 1;
};

}  // namespace platform
