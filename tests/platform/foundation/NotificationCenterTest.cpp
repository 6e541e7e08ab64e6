/*
 * Tests NotificationCenter, which delivers each post at once to the observers whose name and
 * sender match it. An observer with an empty name matches any name, and one with a null sender
 * matches any sender. Otherwise names match exactly, case included, and senders match by pointer.
 * Observers run in the order they were added. The center must cope when an observer adds or
 * removes observers, posts again or throws during a post. Observers can be removed by the returned
 * ObserverId, by owner, or by owner and name.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"

using platform::LogCapture;
using platform::Notification;
using platform::NotificationCenter;
using platform::Value;

namespace {

TEST(NotificationCenter, ObserversMatchByNameAndSender) {
    int a = 0;
    int b = 0;
    struct Case {
        const char* observedName;
        const void* observedSender;
        const char* postedName;
        const void* postedObject;
        bool called;
    };
    // An observer given a sender hears only posts from that same pointer: a post with no sender
    // does not reach it.
    const Case cases[] = {
        {"LOGIN", nullptr, "LOGIN", &a, true},
        {"LOGIN", nullptr, "LOGIN", nullptr, true},
        {"LOGIN", &a, "LOGIN", &a, true},
        {"LOGIN", &a, "LOGIN", &b, false},
        {"LOGIN", &a, "LOGIN", nullptr, false},
        {"LOGIN", nullptr, "LOGIN_QUIT", nullptr, false},
        {"LOGIN", nullptr, "login", nullptr, false},
        {"", nullptr, "LOGIN_QUIT", &b, true},
        {"", &a, "LOGIN_QUIT", &b, false},
    };
    for (const Case& c : cases) {
        NotificationCenter center;
        std::vector<Notification> received;
        center.addObserver(c.observedName, c.observedSender,
                           [&](const Notification& n) { received.push_back(n); });

        center.post(c.postedName, c.postedObject);

        SCOPED_TRACE(std::string("observing \"") + c.observedName + "\", posting \"" + c.postedName + "\"");
        // ASSERT stops the case before received[0] is read when the count is wrong.
        ASSERT_EQ(received.size(), c.called ? 1u : 0u);
        if (c.called) {
            EXPECT_EQ(received[0].name, c.postedName);
            EXPECT_EQ(received[0].object, c.postedObject);
        }
    }
}

TEST(NotificationCenter, ObserversAreCalledInTheOrderAddedWithTheUserInfo) {
    NotificationCenter center;
    int sender = 0;
    std::vector<std::string> calls;
    for (const char* name : {"first", "second", "third"}) {
        // name is captured by value because the loop variable changes, while calls is shared by
        // reference.
        center.addObserver("DOWNLOAD_DONE", nullptr, [&calls, name](const Notification& n) {
            calls.push_back(std::string(name) + ":" + n.userInfo["file"].stringValue());
        });
    }

    // userInfo carries the Value dictionary to each observer, which reads it with operator[].
    center.post("DOWNLOAD_DONE", &sender, Value::dictionary({{"file", "a.ipa"}}));

    EXPECT_EQ(calls, (std::vector<std::string>{"first:a.ipa", "second:a.ipa", "third:a.ipa"}));
}

TEST(NotificationCenter, ObserversRemovedOrAddedDuringAPost) {
    NotificationCenter center;
    std::vector<std::string> calls;
    // Zero-initialised. The lambdas read these by reference when they run, by which time they hold
    // the real ids.
    NotificationCenter::ObserverId removedByOther{};
    NotificationCenter::ObserverId removesItself{};
    bool added = false;

    center.addObserver("X", nullptr, [&](const Notification&) {
        calls.push_back("first");
        // Removes the second observer before its turn in this same post, so "removed" never runs.
        center.removeObserver(removedByOther);
        if (!added) {
            added = true;
            // Added during a post, it is not called in that post, only from the next one on.
            center.addObserver("X", nullptr, [&](const Notification&) { calls.push_back("added"); });
        }
    });
    removedByOther =
        center.addObserver("X", nullptr, [&](const Notification&) { calls.push_back("removed"); });
    // Uses its own captured state after removing itself.
    removesItself = center.addObserver(
        "X", nullptr,
        [&, label = std::string("removes itself, then uses its own state")](const Notification&) {
            // The test expects the closure to stay alive after it removes itself, because the next
            // line reads label.
            center.removeObserver(removesItself);
            calls.push_back(label);
        });

    center.post("X");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "removes itself, then uses its own state"}));

    calls.clear();
    // Second post: the observer that removed itself is gone, and the one added during the first
    // post now runs after "first".
    center.post("X");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(NotificationCenter, RemovalByIdOwnerAndOwnerWithName) {
    int ownerA = 0;
    int ownerB = 0;
    struct Case {
        const char* what;
        // aOnY is the id from the fourth addObserver, so a case can remove that one observer by
        // id.
        std::function<void(NotificationCenter&, NotificationCenter::ObserverId aOnY)> remove;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"owner A", [&](NotificationCenter& c, auto) { c.removeObserver(&ownerA); }, {"B:x", "any:x"}},
        {"owner A for x",
         [&](NotificationCenter& c, auto) { c.removeObserver(&ownerA, "x"); },
         {"B:x", "any:x", "A:y"}},
        {"owner B for y",
         [&](NotificationCenter& c, auto) { c.removeObserver(&ownerB, "y"); },
         {"A:x", "B:x", "any:x", "A:y"}},
        {"the id of A:y",
         [&](NotificationCenter& c, NotificationCenter::ObserverId aOnY) { c.removeObserver(aOnY); },
         {"A:x", "B:x", "any:x"}},
        {"a null owner",
         [&](NotificationCenter& c, auto) {
             // A null owner removes nothing, not even the observer added with no owner.
             c.removeObserver(nullptr);
             c.removeObserver(nullptr, "x");
         },
         {"A:x", "B:x", "any:x", "A:y"}},
    };
    for (const Case& c : cases) {
        NotificationCenter center;
        std::vector<std::string> calls;
        auto note = [&calls](std::string label) {
            return [&calls, label](const Notification&) { calls.push_back(label); };
        };
        // The fourth argument is the owner. "any:x" is added without one.
        center.addObserver("x", nullptr, note("A:x"), &ownerA);
        center.addObserver("x", nullptr, note("B:x"), &ownerB);
        center.addObserver("x", nullptr, note("any:x"));
        const auto aOnY = center.addObserver("y", nullptr, note("A:y"), &ownerA);

        c.remove(center, aOnY);
        center.post("x");
        center.post("y");

        EXPECT_EQ(calls, c.expected) << "removing " << c.what;
    }
}

TEST(NotificationCenter, APostFromAnObserverIsDeliveredAtOnce) {
    NotificationCenter center;
    std::vector<std::string> calls;
    center.addObserver("outer", nullptr, [&](const Notification&) {
        calls.push_back("outer 1");
        // The nested post runs to the end before the outer post goes on to "outer 2".
        center.post("inner");
    });
    center.addObserver("inner", nullptr, [&](const Notification&) { calls.push_back("inner"); });
    center.addObserver("outer", nullptr, [&](const Notification&) { calls.push_back("outer 2"); });

    center.post("outer");

    EXPECT_EQ(calls, (std::vector<std::string>{"outer 1", "inner", "outer 2"}));
}

TEST(NotificationCenter, AThrowingObserverIsLoggedAndTheOthersStillRun) {
    LogCapture capture;
    NotificationCenter center;
    bool secondRan = false;
    // post catches the exception and logs its message, and the next observer still runs.
    center.addObserver("X", nullptr, [](const Notification&) { throw std::runtime_error("bad observer"); });
    center.addObserver("X", nullptr, [&](const Notification&) { secondRan = true; });

    center.post("X");

    EXPECT_TRUE(secondRan);
    EXPECT_TRUE(capture.contains("bad observer"));
}

}  // namespace
