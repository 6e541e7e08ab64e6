#include "src/UI/DownLoad/DownLoadSamples.h"

#include <string>

#include "platform/foundation/AppEnvironment.h"
#include "src/Core/State/UrlConfig.h"

namespace marlevo {

namespace {

// The sample packages of the demo server: four sizes, a name it does not have, a name that repeats
// (queued twice, the second is refused) and the smallest again under a Chinese name.
struct SamplePackage {
    const char* fileName;
    const char* path;
};
constexpr SamplePackage kSamples[] = {
    {"Marlevo 1M", "downloads/marlevo-1m.ipa"},     {"Marlevo 16M", "downloads/marlevo-16m.ipa"},
    {"Marlevo 256M", "downloads/marlevo-256m.ipa"}, {"Marlevo 1G", "downloads/marlevo-1g.ipa"},
    {"缺失的包", "downloads/missing.ipa"},          {"Marlevo 16M", "downloads/marlevo-16m.ipa"},
    {"资讯 离线包", "downloads/marlevo-1m.ipa"},
};

}  // namespace

const DownLoadSamples::RecordList& DownLoadSamples::records() {
    return platform::AppEnvironment::current().singleton<DownLoadSamples>().records_;
}

DownLoadSamples::DownLoadSamples() {
    const std::string base = UrlConfig::baseUrl().value_or(std::string());
    for (const SamplePackage& sample : kSamples) {
        auto record = std::make_shared<AppListDATAS>();
        record->setFILENAME(std::string(sample.fileName));
        record->setURL(base + sample.path);
        records_.push_back(std::move(record));
    }
}

}  // namespace marlevo
