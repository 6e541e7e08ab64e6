#pragma once

#include <filesystem>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

namespace testsupport {

// Points the environment at resources of the test's own in its home: the app's resources linked
// one by one, with a URL_Config.plist of the given contents in place of theirs. False when the
// configuration cannot be written.
inline bool useResourcesWithConfig(const platform::Value& config) {
    namespace fs = std::filesystem;
    platform::AppEnvironment& environment = platform::AppEnvironment::current();
    const fs::path source = environment.resources();
    const fs::path folder = environment.home() / "resources";
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(source)) {
        if (entry.path().filename() != "URL_Config.plist") {
            fs::create_symlink(entry.path(), folder / entry.path().filename());
        }
    }
    const bool written = platform::PropertyList::writeFile(folder / "URL_Config.plist", config);
    environment.setResources(folder);
    return written;
}

}  // namespace testsupport
