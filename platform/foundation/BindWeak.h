#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

// The one way a callback refers to the object it calls back: weakly. The callable returned takes
// the callback's arguments and calls fn(object, arguments...) while the object lives; once the
// object is gone it does nothing. Replies, timers, animations and notifications bound this way
// never run on a destroyed screen or view, and never keep one alive.
//
//     manager.post(fields, bindWeak(this, [](HomeViewController& self, const Value& reply) { ... }));
//
// The object form takes a shared_ptr, a weak_ptr, or `this` of a class that derives (directly or
// through a base) from std::enable_shared_from_this; `this` only works once the object is owned by
// a shared_ptr, so never bind in a constructor. The callback's own result is dropped.
// The one way an object hands itself out weakly (to a delegate, a reply, a cell): `this` of a class
// that derives (directly or through a base) from std::enable_shared_from_this, as a weak pointer
// of its own class. Empty until a shared_ptr owns the object, so never in a constructor.
//
//     cell->setDelegate(std::weak_ptr<AppTableViewCellDelegate>(weakSelf(this)));
//     if (auto self = weakSelf(this).lock()) { ... }
template <typename T>
std::weak_ptr<T> weakSelf(T* object) {
    // weak_from_this() names the base that derives from enable_shared_from_this; the object is a
    // T, so the cast back is exact.
    return std::static_pointer_cast<T>(object->weak_from_this().lock());
}

// The rare strong hold, for a call that must keep its object alive until it runs (say why beside
// it): `this` as a shared_ptr of its own class. Throws std::bad_weak_ptr when no shared_ptr owns
// the object.
template <typename T>
std::shared_ptr<T> sharedSelf(T* object) {
    return std::static_pointer_cast<T>(object->shared_from_this());
}

template <typename T, typename Fn>
auto bindWeak(std::weak_ptr<T> object, Fn&& fn) {
    return [object = std::move(object), fn = std::forward<Fn>(fn)](auto&&... args) {
        if (const auto self = object.lock()) {
            std::invoke(fn, *self, std::forward<decltype(args)>(args)...);
        }
    };
}

template <typename T, typename Fn>
auto bindWeak(const std::shared_ptr<T>& object, Fn&& fn) {
    return bindWeak(std::weak_ptr<T>(object), std::forward<Fn>(fn));
}

template <typename T, typename Fn>
auto bindWeak(T* object, Fn&& fn) {
    // weak_from_this() names the base that derives from enable_shared_from_this; the object is a
    // T, so the cast back is exact.
    auto base = object->weak_from_this();
    using Base = typename decltype(base)::element_type;
    static_assert(std::is_base_of_v<Base, T>);
    return [base = std::move(base), fn = std::forward<Fn>(fn)](auto&&... args) {
        if (const auto self = base.lock()) {
            std::invoke(fn, static_cast<T&>(*self), std::forward<decltype(args)>(args)...);
        }
    };
}

}  // namespace platform
