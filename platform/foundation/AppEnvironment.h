#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace platform {

class Clock;
class ManualClock;
class RunLoop;
class NotificationCenter;
class UserDefaults;

// What the app knows about its own package, read from Info.plist among its resources; these
// neutral values stand only where that file is missing.
struct BundleInfo {
    std::string identifier = "app";
    std::string version = "1.0.0";  // CFBundleVersion
    std::string shortVersion = "1.0.0";
    std::string executableName = "app";
    std::string displayName = "App";
};

// What the app knows about the device it runs on.
struct DeviceInfo {
    std::string systemName = "iPhone OS";
    std::string systemVersion = "8.4";
    std::string model = "iPhone";
    std::string localizedModel = "iPhone";
    double screenWidth = 320;  // points
    double screenHeight = 568;
    double screenScale = 2;
    std::string vendorIdentifier;  // UUID text, kept per app home
    std::vector<std::string> preferredLanguages;

    // The whole number before the first "." of the system version ("10.3" -> 10).
    int systemMajorVersion() const;
    // The leading floating-point reading of the whole version ("8.0.2" -> 8.0).
    double systemVersionFloat() const;
};

// The process context every platform service hangs off: folders, bundle and device facts, the
// clock and main run loop, the notification centre, the user defaults and the app's singletons.
// The app makes one at start-up; each test makes a fresh one (temporary home, manual clock) and
// drops it at the end, which also drops every singleton made through it.
class AppEnvironment {
public:
    struct Options {
        // Empty: $XDG_DATA_HOME/EXECUTABLE, else $HOME/.local/share/EXECUTABLE, named after the
        // bundle's executable.
        std::filesystem::path home;
        // Empty: the Resources folder the build was made from.
        std::filesystem::path resources;
        // Tests run on a manual clock; the app on the system clock.
        bool manualClock = false;
    };

    explicit AppEnvironment(const Options& options);
    AppEnvironment() : AppEnvironment(Options{}) {}
    ~AppEnvironment();
    AppEnvironment(const AppEnvironment&) = delete;
    AppEnvironment& operator=(const AppEnvironment&) = delete;

    // The home an environment made with these options has, made or read from nothing but the
    // resources' Info.plist; so that the home can be locked before anything in it is touched.
    static std::filesystem::path homeFor(const Options& options);

    // The environment in use. Only one exists at a time.
    static AppEnvironment& current();
    static bool exists();

    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path documents() const { return home_ / "Documents"; }
    std::filesystem::path library() const { return home_ / "Library"; }
    const std::filesystem::path& resources() const { return resources_; }
    void setResources(std::filesystem::path folder) { resources_ = std::move(folder); }
    // "<resources>/<name>.<type>" when name and type are plain names and the file exists.
    std::filesystem::path pathForResource(std::string_view name, std::string_view type) const;

    BundleInfo& bundle() { return bundle_; }
    DeviceInfo& device() { return device_; }

    Clock& clock() { return *clock_; }
    // The manual clock, or nullptr when the environment runs on the system clock.
    ManualClock* manualClock();
    RunLoop& mainLoop() { return *mainLoop_; }
    NotificationCenter& notificationCenter() { return *notificationCenter_; }
    UserDefaults& userDefaults();

    // The app's process-wide objects, made on first use and dropped with the environment, in the
    // reverse order of their making.
    template <typename T, typename Make>
    T& singleton(Make make) {
        const std::type_index key(typeid(T));
        for (auto& entry : singletons_) {
            if (entry.first == key) {
                return *static_cast<T*>(entry.second.get());
            }
        }
        std::shared_ptr<T> made = make();
        T& ref = *made;
        singletons_.emplace_back(key, std::move(made));
        return ref;
    }
    template <typename T>
    T& singleton() {
        return singleton<T>([] { return std::make_shared<T>(); });
    }
    // The singleton of that type if it has been made, else nullptr; makes nothing.
    template <typename T>
    T* existingSingleton() const {
        const std::type_index key(typeid(T));
        for (const auto& entry : singletons_) {
            if (entry.first == key) {
                return static_cast<T*>(entry.second.get());
            }
        }
        return nullptr;
    }

private:
    std::filesystem::path home_;
    std::filesystem::path resources_;
    BundleInfo bundle_;
    DeviceInfo device_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<RunLoop> mainLoop_;
    std::unique_ptr<NotificationCenter> notificationCenter_;
    std::unique_ptr<UserDefaults> userDefaults_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> singletons_;
};

}  // namespace platform
