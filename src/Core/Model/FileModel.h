#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// The package texts a derived record may answer from storage of its own: getter, setter suffix.
#define MARLEVO_FILE_TEXTS(TEXT) \
    TEXT(aPPNO, APPNO)           \
    TEXT(fILENAME, FILENAME)     \
    TEXT(sIZE, SIZE)             \
    TEXT(lOGO, LOGO)             \
    TEXT(uRL, URL)

// The state the download queue keeps for a package: type, getter, setter suffix.
#define MARLEVO_FILE_STATE(FIELD)                                                    \
    FIELD(std::optional<std::string>, fileType, FileType)                            \
    FIELD(bool, isFirstReceived, IsFirstReceived)                                    \
    FIELD(std::optional<std::string>, fileReceivedSize, FileReceivedSize)            \
    FIELD(std::optional<platform::Value::Bytes>, fileReceivedData, FileReceivedData) \
    FIELD(std::optional<std::string>, fileURL, FileURL)                              \
    FIELD(std::optional<std::string>, time, Time) /* "MM-dd HH:mm:ss" */             \
    FIELD(std::optional<std::string>, targetPath, TargetPath)                        \
    FIELD(std::optional<std::string>, tempPath, TempPath)                            \
    FIELD(bool, isDownloading, IsDownloading)                                        \
    FIELD(bool, willDownloading, WillDownloading)                                    \
    FIELD(bool, isDownloadEnd, IsDownloadEnd)                                        \
    FIELD(bool, error, Error)                                                        \
    FIELD(bool, isP2P, IsP2P)                                                        \
    FIELD(std::optional<std::string>, postUrl, PostUrl)                              \
    FIELD(std::optional<std::string>, fileUploadSize, FileUploadSize)                \
    FIELD(std::optional<std::string>, usrname, Usrname)                              \
    FIELD(std::optional<std::string>, MD5, MD5)

#define MARLEVO_FILE_STATE_MEMBER(Type, getter, Setter) Type getter{};
#define MARLEVO_FILE_TEXT_MEMBER(getter, Setter) std::optional<std::string> getter;

#define MARLEVO_FILE_STATE_ACCESSORS(Type, getter, Setter) \
    const Type& getter() const {                           \
        return (state_ ? *state_ : noState()).getter;      \
    }                                                      \
    void set##Setter(Type value) {                         \
        state().getter = std::move(value);                 \
    }
#define MARLEVO_FILE_TEXT_ACCESSORS(getter, Setter)              \
    virtual std::optional<std::string> getter() const {          \
        return (state_ ? *state_ : noState()).getter;            \
    }                                                            \
    virtual void set##Setter(std::optional<std::string> value) { \
        state().getter = std::move(value);                       \
    }

namespace marlevo {

// One downloadable application package and the state the download queue keeps for it. Two
// records are the same package only when they are the same object: share it by std::shared_ptr.
// The state is made when something is first set: the many packages of a list that are never
// downloaded carry none.
class FileModel {
public:
    FileModel() = default;
    virtual ~FileModel() = default;
    FileModel(const FileModel&) = delete;
    FileModel& operator=(const FileModel&) = delete;

    MARLEVO_FILE_TEXTS(MARLEVO_FILE_TEXT_ACCESSORS)
    MARLEVO_FILE_STATE(MARLEVO_FILE_STATE_ACCESSORS)

    bool post() const { return post_.load(); }
    void setPost(bool value) { post_.store(value); }
    std::int32_t PostPointer() const { return postPointer_.load(); }
    void setPostPointer(std::int32_t value) { postPointer_.store(value); }

private:
    struct State {
        MARLEVO_FILE_TEXTS(MARLEVO_FILE_TEXT_MEMBER)
        MARLEVO_FILE_STATE(MARLEVO_FILE_STATE_MEMBER)
    };

    // What a package without state reads: every value empty.
    static const State& noState() {
        static const State kNone;
        return kNone;
    }

    State& state() {
        if (!state_) {
            state_ = std::make_unique<State>();
        }
        return *state_;
    }

    std::unique_ptr<State> state_;
    std::atomic<bool> post_{false};
    std::atomic<std::int32_t> postPointer_{0};
};

}  // namespace marlevo

#undef MARLEVO_FILE_TEXTS
#undef MARLEVO_FILE_STATE
#undef MARLEVO_FILE_STATE_MEMBER
#undef MARLEVO_FILE_TEXT_MEMBER
#undef MARLEVO_FILE_STATE_ACCESSORS
#undef MARLEVO_FILE_TEXT_ACCESSORS
