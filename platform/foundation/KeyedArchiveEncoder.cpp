/*
 * Turns a Value into keyed-archive bytes. archive() has an Encoder lay the value out as "$objects"
 * with a "$top" root reference, then serializes that dictionary as a binary property list.
 * encode() dispatches on the value's kind. Containers recurse with depth + 1 and are refused at
 * PropertyList::kMaxDepth, the reason going to error_, which archive() logs together with any
 * serializer error. Strings and class entries are shared through maps from text to UID, while
 * every other scalar takes a new slot.
 */
#include "platform/foundation/KeyedArchive.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/foundation/KeyedArchiveDetail.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListDetail.h"

namespace platform {

namespace {

using namespace keyedarchivedetail;
using plistdetail::kSecondsFrom1970To2001;
using plistdetail::makeUid;
using plistdetail::uidOf;

// ---------------------------------------------------------------------------------------------
// Encoding.

// Builds "$objects": slot 0 is "$null" (the nil reference); every string is stored once, and
// every container and date is an object of keyed fields naming its class entry. Objects refer to
// each other by UIDs, kept here as {"CF$UID": n} until the binary writer turns them into UIDs.
class Encoder {
public:
    // objects_ is moved into the result, so an Encoder serves one call.
    std::optional<Value> archive(const Value& root);
    const std::string& error() const { return error_; }

private:
    std::optional<std::uint64_t> encode(const Value& value, int depth);
    std::uint64_t encodeString(const std::string& text);
    std::uint64_t encodeScalar(const Value& value);
    std::uint64_t encodeDate(const Date& date);
    std::optional<std::uint64_t> encodeArray(const Value::Array& items, const ClassDescription& cls,
                                             int depth);
    std::optional<std::uint64_t> encodeDictionary(const Value::Dictionary& entries,
                                                  const ClassDescription& cls, int depth);

    // A keyed-field object: its number is taken first, so that a container precedes its contents
    // (as the platform's archiver numbers them), and its fields are set once they are encoded.
    std::uint64_t reserveObject();
    void setObject(std::uint64_t uid, Value::Dictionary fields, const ClassDescription& cls);
    std::uint64_t classEntry(const ClassDescription& cls);

    // "$null" fills slot 0, so a null value encodes as UID 0.
    Value::Array objects_{Value(kNullObject)};
    // Maps each stored string to its slot; std::less<> allows lookup without building a
    // std::string.
    std::map<std::string, std::uint64_t, std::less<>> strings_;
    // Maps a class name to the slot of its class entry.
    std::map<std::string, std::uint64_t, std::less<>> classes_;
    std::string error_;
};

std::optional<Value> Encoder::archive(const Value& root) {
    const std::optional<std::uint64_t> rootUid = encode(root, 0);
    if (!rootUid) {
        return std::nullopt;
    }
    return Value::dictionary({
        {"$archiver", Value(kArchiver)},
        {"$version", Value(kArchiveVersion)},
        {"$top", Value::dictionary({{std::string(kRootKey), makeUid(*rootUid)}})},
        {"$objects", Value(std::move(objects_))},
    });
}

std::optional<std::uint64_t> Encoder::encode(const Value& value, int depth) {
    switch (value.kind()) {
        case Value::Kind::Null:
            return 0;
        case Value::Kind::String:
            return encodeString(*value.asString());
        case Value::Kind::Bool:
        case Value::Kind::Integer:
        case Value::Kind::Real:
        case Value::Kind::Data:
            return encodeScalar(value);
        case Value::Kind::Date:
            return encodeDate(*value.asDate());
        case Value::Kind::Array:
            return encodeArray(*value.asArray(), arrayClass(), depth);
        case Value::Kind::Dictionary:
            return encodeDictionary(*value.asDictionary(), dictionaryClass(), depth);
    }
    return std::nullopt;
}

// Equal texts share a slot: encoding "a" twice returns the same UID. Dictionary keys come here
// too, so a key and an equal string value share one object.
std::uint64_t Encoder::encodeString(const std::string& text) {
    const auto found = strings_.find(text);
    if (found != strings_.end()) {
        return found->second;
    }
    const std::uint64_t uid = objects_.size();
    objects_.emplace_back(text);
    strings_.emplace(text, uid);
    return uid;
}

// Not shared: two equal integers take two slots.
std::uint64_t Encoder::encodeScalar(const Value& value) {
    objects_.push_back(value);
    return objects_.size() - 1;
}

std::uint64_t Encoder::encodeDate(const Date& date) {
    const std::uint64_t uid = reserveObject();
    // NS.time is stored as seconds since 2001; the decoder adds kSecondsFrom1970To2001 back.
    setObject(uid, {{"NS.time", Value(date.secondsSince1970 - kSecondsFrom1970To2001)}}, dateClass());
    return uid;
}

std::optional<std::uint64_t> Encoder::encodeArray(const Value::Array& items, const ClassDescription& cls,
                                                  int depth) {
    if (depth >= PropertyList::kMaxDepth) {
        error_ = "nesting deeper than " + std::to_string(PropertyList::kMaxDepth) + " levels";
        return std::nullopt;
    }
    // If a child fails, this slot stays empty, but the whole archive is then refused, so the empty
    // slot is never written.
    const std::uint64_t uid = reserveObject();
    Value::Array refs;
    refs.reserve(items.size());
    for (const Value& item : items) {
        const std::optional<std::uint64_t> ref = encode(item, depth + 1);
        if (!ref) {
            return std::nullopt;
        }
        refs.push_back(makeUid(*ref));
    }
    setObject(uid, {{"NS.objects", Value(std::move(refs))}}, cls);
    return uid;
}

std::optional<std::uint64_t> Encoder::encodeDictionary(const Value::Dictionary& entries,
                                                       const ClassDescription& cls, int depth) {
    if (depth >= PropertyList::kMaxDepth) {
        error_ = "nesting deeper than " + std::to_string(PropertyList::kMaxDepth) + " levels";
        return std::nullopt;
    }
    const std::uint64_t uid = reserveObject();
    Value::Array keys;
    Value::Array refs;
    keys.reserve(entries.size());
    refs.reserve(entries.size());
    for (const auto& [key, item] : entries) {
        // Each key is encoded before its value, so a key's string takes a lower UID than anything
        // inside the value.
        keys.push_back(makeUid(encodeString(key)));
        const std::optional<std::uint64_t> ref = encode(item, depth + 1);
        if (!ref) {
            return std::nullopt;
        }
        refs.push_back(makeUid(*ref));
    }
    setObject(uid, {{"NS.keys", Value(std::move(keys))}, {"NS.objects", Value(std::move(refs))}}, cls);
    return uid;
}

std::uint64_t Encoder::reserveObject() {
    objects_.emplace_back();
    return objects_.size() - 1;
}

void Encoder::setObject(std::uint64_t uid, Value::Dictionary fields, const ClassDescription& cls) {
    // insert_or_assign makes "$class" the class reference even if the fields already hold that
    // key.
    fields.insert_or_assign("$class", makeUid(classEntry(cls)));
    objects_[uid] = Value(std::move(fields));
}

// A class entry is appended on first use, after the container's contents. For the root ["x"], slot
// 1 is the array, slot 2 is "x" and slot 3 is the NSArray entry.
std::uint64_t Encoder::classEntry(const ClassDescription& cls) {
    const auto found = classes_.find(cls.name);
    if (found != classes_.end()) {
        return found->second;
    }
    Value::Array hierarchy(cls.hierarchy.begin(), cls.hierarchy.end());
    const std::uint64_t uid = objects_.size();
    objects_.push_back(
        Value::dictionary({{"$classname", Value(cls.name)}, {"$classes", Value(std::move(hierarchy))}}));
    classes_.emplace(cls.name, uid);
    return uid;
}

}  // namespace

// Returns an empty string after logging either the encoder's reason or the reason the serializer
// adds.
std::string KeyedArchive::archive(const Value& root) {
    Encoder encoder;
    const std::optional<Value> top = encoder.archive(root);
    std::string error = encoder.error();
    std::optional<std::string> bytes;
    if (top) {
        bytes = plistdetail::serialize(*top, PropertyList::Format::Binary, true, error);
    }
    if (!bytes) {
        Log::warning("cannot archive: " + error);
        return {};
    }
    return std::move(*bytes);
}

}  // namespace platform
