/*
 * Observers live in a vector of shared pointers, kept in the order they were added. post first
 * copies the matching ones into a list of its own and then calls each handler in turn. removeWhere
 * erases observers from the vector and marks them removed, so a delivery already under way skips
 * them. Because each Observer is shared, it stays alive in that list even after it is erased,
 * which lets handlers add or remove observers, or post again, while a delivery runs.
 */
#include "platform/foundation/NotificationCenter.h"

#include <exception>
#include <utility>

#include "platform/foundation/Log.h"

namespace platform {

NotificationCenter::ObserverId NotificationCenter::addObserver(std::string name, const void* sender,
                                                               Handler handler, const void* owner) {
    if (!handler) {
        Log::error("NotificationCenter: refused an observer without a handler for \"" + name + "\"");
        return ObserverId::None;
    }
    // nextId_ starts at 1, so an accepted observer never gets ObserverId::None (0); a refused one
    // gets exactly that.
    const auto id = static_cast<ObserverId>(nextId_++);
    observers_.push_back(
        std::make_shared<Observer>(Observer{id, std::move(name), sender, owner, std::move(handler)}));
    return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
    removeWhere([id](const Observer& observer) { return observer.id == id; });
}

void NotificationCenter::removeObserver(const void* owner) {
    if (owner != nullptr) {
        removeWhere([owner](const Observer& observer) { return observer.owner == owner; });
    }
}

void NotificationCenter::removeObserver(const void* owner, std::string_view name) {
    if (owner != nullptr) {
        removeWhere([owner, name](const Observer& observer) {
            return observer.owner == owner && observer.name == name;
        });
    }
}

void NotificationCenter::removeWhere(const std::function<bool(const Observer&)>& match) {
    // A post in progress holds its own list of the observers; the flag tells it to skip them.
    std::erase_if(observers_, [&](const std::shared_ptr<Observer>& observer) {
        if (!match(*observer)) {
            return false;
        }
        // The flag must be set before the erase. A post's own list still holds this Observer, so
        // without it a handler removed by an earlier handler in the same post would still be
        // called.
        observer->removed = true;
        return true;
    });
}

void NotificationCenter::post(std::string name, const void* object, Value userInfo) {
    const Notification notification{std::move(name), object, std::move(userInfo)};
    // The loop below runs over this list rather than observers_, which handlers may change. An
    // observer added during delivery is not in it.
    std::vector<std::shared_ptr<Observer>> receivers;
    for (const std::shared_ptr<Observer>& observer : observers_) {
        // An empty name with a null sender matches every post.
        const bool nameMatches = observer->name.empty() || observer->name == notification.name;
        const bool senderMatches = observer->sender == nullptr || observer->sender == object;
        if (nameMatches && senderMatches) {
            receivers.push_back(observer);
        }
    }
    for (const std::shared_ptr<Observer>& observer : receivers) {
        if (observer->removed) {
            continue;
        }
        // Catching here keeps one throwing handler from stopping the handlers after it.
        try {
            observer->handler(notification);
        } catch (const std::exception& error) {
            Log::error("NotificationCenter: an observer of \"" + notification.name +
                       "\" threw: " + error.what());
        } catch (...) {
            Log::error("NotificationCenter: an observer of \"" + notification.name + "\" threw");
        }
    }
}

}  // namespace platform
