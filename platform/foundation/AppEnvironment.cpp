/*
 * Builds the single process context: it reads the bundle facts from the resources' Info.plist and
 * settles the home from the options or the XDG_DATA_HOME and HOME variables. It then creates the
 * folder tree, restricts the home's permissions, and loads or makes the vendor identifier and the
 * language list. One instance at a time is registered in a file-level pointer that current() and
 * exists() read. The clock is made before the run loop that is given it, and user defaults are
 * made on first request. Teardown drops singletons first, then the defaults, notification centre
 * and loop, and leaves the clock to member destruction.
 */
#include "platform/foundation/AppEnvironment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Set as the constructor's last step and cleared as the destructor's last step, so singletons
// dropped in the destructor can still reach the environment through current().
AppEnvironment* gCurrent = nullptr;

std::string environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The user's data folder for the app, named after its executable ($XDG_DATA_HOME/NAME, else
// $HOME/.local/share/NAME).
fs::path defaultHome(const std::string& executableName) {
    // An XDG_DATA_HOME set to empty counts as unset, so the HOME fallback is taken.
    if (auto data = environmentVariable("XDG_DATA_HOME"); !data.empty()) {
        return fs::path(data) / executableName;
    }
    return fs::path(environmentVariable("HOME")) / ".local" / "share" / executableName;
}

// "zh_CN.UTF-8" -> "zh-CN"; "C" and "POSIX" name no language.
std::string languageTag(std::string locale) {
    // Cuts at the first '.' or '@', dropping codeset and modifier: "de_DE@euro" becomes "de_DE",
    // then "de-DE" below.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") {
        return {};
    }
    for (char& c : locale) {
        if (c == '_') {
            c = '-';
        }
    }
    return locale;
}

std::vector<std::string> preferredLanguagesFromLocale() {
    std::vector<std::string> languages;
    auto addAll = [&](const std::string& list) {
        std::size_t start = 0;
        // Using <= runs once past the last colon so the final segment is read; "fr_FR:en" yields
        // "fr-FR" then "en", and an empty list yields one empty segment that is dropped.
        while (start <= list.size()) {
            const std::size_t end = std::min(list.find(':', start), list.size());
            std::string tag = languageTag(list.substr(start, end - start));
            // Repeats are skipped, so "en:en_US:en" gives "en" and "en-US".
            if (!tag.empty() && std::find(languages.begin(), languages.end(), tag) == languages.end()) {
                languages.push_back(tag);
            }
            start = end + 1;
        }
    };
    addAll(environmentVariable("LANGUAGE"));
    // LANG is read only when LANGUAGE gave no usable tag, and "en" is the last resort, so the list
    // is never empty.
    if (languages.empty()) {
        addAll(environmentVariable("LANG"));
    }
    if (languages.empty()) {
        languages.push_back("en");
    }
    return languages;
}

std::string newUuid() {
    std::random_device device;
    std::mt19937_64 random(device());
    unsigned char bytes[16];
    for (auto& byte : bytes) {
        byte = static_cast<unsigned char>(random());
    }
    bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4
    bytes[8] = (bytes[8] & 0x3F) | 0x80;  // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// The vendor identifier stays the same for one app home, as it does for one installation.
std::string vendorIdentifier(const fs::path& library) {
    const fs::path file = library / "vendor_identifier";
    // A missing file or stored text of any length other than 36 is replaced by a fresh identifier.
    if (auto stored = Files::read(file); stored && stored->size() == 36) {
        return *stored;
    }
    std::string made = newUuid();
    // The made value is returned whether or not this write succeeded.
    Files::writeAtomically(file, made);
    return made;
}

void readBundleInfo(const fs::path& resources, BundleInfo& bundle) {
    const auto info = PropertyList::readFile(resources / "Info.plist");
    if (!info) {
        return;
    }
    // Absent, non-string or empty keys leave the field at its earlier value, which is the
    // BundleInfo default when the plist gives none.
    auto take = [&](const char* key, std::string& field) {
        if (const std::string* text = (*info)[key].asString(); text && !text->empty()) {
            field = *text;
        }
    };
    take("CFBundleIdentifier", bundle.identifier);
    take("CFBundleVersion", bundle.version);
    take("CFBundleShortVersionString", bundle.shortVersion);
    take("CFBundleExecutable", bundle.executableName);
    take("CFBundleDisplayName", bundle.displayName);
}

// A home made readable by other users (as earlier versions made it) is closed to them, when it
// is the user's own; what is inside is then out of their reach too.
void closeToOtherUsers(const fs::path& home) {
    const int fd = ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat facts {};
    // Acts only when the effective user owns the folder and some group or other permission bit is
    // set: 0755 becomes 0700, while 0700 is left alone.
    if (::fstat(fd, &facts) == 0 && facts.st_uid == ::geteuid() && (facts.st_mode & 077) != 0) {
        if (::fchmod(fd, facts.st_mode & 0700) == 0) {
            Log::info("app home " + home.string() + " closed to other users");
        } else {
            Log::warning("cannot close the app home " + home.string() +
                         " to other users: " + std::strerror(errno));
        }
    }
    ::close(fd);
}

fs::path resourcesFor(const AppEnvironment::Options& options) {
    return options.resources.empty() ? fs::path(PLATFORM_DEFAULT_RESOURCES) : options.resources;
}

}  // namespace

int DeviceInfo::systemMajorVersion() const {
    return static_cast<int>(NumberText::leadingInteger(systemVersion));
}

double DeviceInfo::systemVersionFloat() const {
    return NumberText::leadingDouble(systemVersion);
}

// Repeats the constructor's choice of home without creating folders or an environment, reading
// Info.plist afresh on each call.
fs::path AppEnvironment::homeFor(const Options& options) {
    if (!options.home.empty()) {
        return options.home;
    }
    BundleInfo bundle;
    readBundleInfo(resourcesFor(options), bundle);
    return defaultHome(bundle.executableName);
}

AppEnvironment::AppEnvironment(const Options& options) : resources_(resourcesFor(options)) {
    if (gCurrent != nullptr) {
        std::fprintf(stderr, "app environment: a second one was made while one exists\n");
        std::abort();
    }
    // The bundle is read before the home is chosen, because the default home is named after the
    // executable.
    readBundleInfo(resources_, bundle_);
    home_ = options.home.empty() ? defaultHome(bundle_.executableName) : options.home;
    // These folders must exist before closeToOtherUsers and vendorIdentifier, which work in the
    // home and in Library.
    for (const fs::path& folder : {home_, documents(), library(), library() / "Preferences"}) {
        Files::createDirectory(folder);
    }
    closeToOtherUsers(home_);
    device_.vendorIdentifier = vendorIdentifier(library());
    device_.preferredLanguages = preferredLanguagesFromLocale();
    if (options.manualClock) {
        clock_ = std::make_unique<ManualClock>();
    } else {
        clock_ = std::make_unique<SystemClock>();
    }
    // The loop is given the clock, so the clock has to be made first.
    mainLoop_ = std::make_unique<RunLoop>(*clock_);
    notificationCenter_ = std::make_unique<NotificationCenter>();
    gCurrent = this;
}

AppEnvironment::~AppEnvironment() {
    // The app's objects go first, newest first, while the loop and the defaults they use still exist.
    while (!singletons_.empty()) {
        singletons_.pop_back();
    }
    if (userDefaults_) {
        userDefaults_->synchronize();
    }
    userDefaults_.reset();
    notificationCenter_.reset();
    // The loop goes here, explicitly, before clock_, which is released by member destruction after
    // this body.
    mainLoop_.reset();
    gCurrent = nullptr;
}

AppEnvironment& AppEnvironment::current() {
    if (gCurrent == nullptr) {
        std::fprintf(stderr, "app environment: none exists\n");
        std::abort();
    }
    return *gCurrent;
}

bool AppEnvironment::exists() {
    return gCurrent != nullptr;
}

// An empty type gives the bare name; the result is an empty path when the join is refused or no
// such file exists.
fs::path AppEnvironment::pathForResource(std::string_view name, std::string_view type) const {
    std::string fileName(name);
    if (!type.empty()) {
        fileName += ".";
        fileName += type;
    }
    auto path = Files::join(resources_, fileName);
    if (!path || !Files::exists(*path)) {
        return {};
    }
    return *path;
}

ManualClock* AppEnvironment::manualClock() {
    return clock_->isManual() ? static_cast<ManualClock*>(clock_.get()) : nullptr;
}

UserDefaults& AppEnvironment::userDefaults() {
    // Made on first call, at Library/Preferences/IDENTIFIER.plist; with the default identifier
    // that is app.plist.
    if (!userDefaults_) {
        userDefaults_ =
            std::make_unique<UserDefaults>(library() / "Preferences" / (bundle_.identifier + ".plist"));
    }
    return *userDefaults_;
}

}  // namespace platform
