#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// A stored property with a plain getter and setter.
#define MARLEVO_PROPERTY(Type, getter, Setter) \
public:                                        \
    const Type& getter() const {               \
        return getter##_;                      \
    }                                          \
    void set##Setter(Type value) {             \
        getter##_ = std::move(value);          \
    }                                          \
                                               \
private:                                       \
    Type getter##_{};

// A stored text whose getter and setter a derived record may answer from storage of its own.
#define MARLEVO_OVERRIDABLE_TEXT(getter, Setter)                 \
public:                                                          \
    virtual std::optional<std::string> getter() const {          \
        return getter##_;                                        \
    }                                                            \
    virtual void set##Setter(std::optional<std::string> value) { \
        getter##_ = std::move(value);                            \
    }                                                            \
                                                                 \
private:                                                         \
    std::optional<std::string> getter##_;

namespace marlevo {

// One downloadable application package and the state the download queue keeps for it. Two
// records are the same package only when they are the same object: share it by std::shared_ptr.
class FileModel {
public:
    FileModel() = default;
    virtual ~FileModel() = default;
    FileModel(const FileModel&) = delete;
    FileModel& operator=(const FileModel&) = delete;

    MARLEVO_OVERRIDABLE_TEXT(aPPNO, APPNO)
    MARLEVO_OVERRIDABLE_TEXT(fILENAME, FILENAME)
    MARLEVO_OVERRIDABLE_TEXT(sIZE, SIZE)
    MARLEVO_OVERRIDABLE_TEXT(lOGO, LOGO)
    MARLEVO_OVERRIDABLE_TEXT(uRL, URL)
    MARLEVO_PROPERTY(std::optional<std::string>, fileType, FileType)
    MARLEVO_PROPERTY(bool, isFirstReceived, IsFirstReceived)
    MARLEVO_PROPERTY(std::optional<std::string>, fileReceivedSize, FileReceivedSize)
    MARLEVO_PROPERTY(std::optional<platform::Value::Bytes>, fileReceivedData, FileReceivedData)
    MARLEVO_PROPERTY(std::optional<std::string>, fileURL, FileURL)
    MARLEVO_PROPERTY(std::optional<std::string>, time, Time)  // "MM-dd HH:mm:ss"
    MARLEVO_PROPERTY(std::optional<std::string>, targetPath, TargetPath)
    MARLEVO_PROPERTY(std::optional<std::string>, tempPath, TempPath)
    MARLEVO_PROPERTY(bool, isDownloading, IsDownloading)
    MARLEVO_PROPERTY(bool, willDownloading, WillDownloading)
    MARLEVO_PROPERTY(bool, isDownloadEnd, IsDownloadEnd)
    MARLEVO_PROPERTY(bool, error, Error)
    MARLEVO_PROPERTY(bool, isP2P, IsP2P)

public:
    bool post() const { return post_.load(); }
    void setPost(bool value) { post_.store(value); }
    std::int32_t PostPointer() const { return postPointer_.load(); }
    void setPostPointer(std::int32_t value) { postPointer_.store(value); }

    MARLEVO_PROPERTY(std::optional<std::string>, postUrl, PostUrl)
    MARLEVO_PROPERTY(std::optional<std::string>, fileUploadSize, FileUploadSize)
    MARLEVO_PROPERTY(std::optional<std::string>, usrname, Usrname)
    MARLEVO_PROPERTY(std::optional<std::string>, MD5, MD5)

private:
    std::atomic<bool> post_{false};
    std::atomic<std::int32_t> postPointer_{0};
};

}  // namespace marlevo

#undef MARLEVO_PROPERTY
#undef MARLEVO_OVERRIDABLE_TEXT
