/*
 * Turns the bytes of a keyed archive back into a Value. unarchive() parses them as a property list
 * and checks the top-level layout: "$archiver" if present, a non-empty "$objects", and a "$top"
 * root UID in range. It then runs a Decoder over "$objects". On the same root, measure() must
 * finish before build(): measure() validates every reference and fills per-object state, weight
 * and height, and build() relies on that when it indexes objects by UID. The first failure's
 * reason is kept in error_ and logged through refuse().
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
// Decoding.

// Decodes "$objects" in two passes. The first walks the reference graph from the root without
// building anything: it refuses cycles, references to missing objects and malformed objects, and
// works out how many values and how deep the expanded tree would be, so that a small archive whose
// shared references expand into a huge tree is refused before any of it is built. The second pass
// builds the tree. Both see objects through shapeOf(), so they agree on what each object is.
class Decoder {
public:
    // state_, weight_ and height_ hold one slot per object, indexed by UID; every object starts
    // Unseen, and its weight and height are valid only once it is Done.
    explicit Decoder(const Value::Array& objects)
        : objects_(objects),
          state_(objects.size(), State::Unseen),
          weight_(objects.size()),
          height_(objects.size()) {}

    // The first pass; true when the tree below uid is sound and within the limits.
    bool measure(std::uint64_t uid, int enclosing);
    // The second pass.
    std::optional<Value> build(std::uint64_t uid);
    // The first failure's reason; empty while nothing has failed.
    const std::string& error() const { return error_; }

private:
    // OnPath marks objects on the current chain from the root, so meeting one again is a cycle;
    // Done marks objects whose weight and height are cached.
    enum class State : std::uint8_t { Unseen, OnPath, Done };

    // What an object decodes to.
    struct Shape {
        // A default Shape (kind Null) stands for "$null" and NSNull. Its pointers point into
        // objects_, so a Shape is usable only while the array given to the constructor lives.
        enum class Kind { Null, Scalar, Date, Array, Dictionary, Fields } kind = Kind::Null;
        const Value* scalar = nullptr;              // Scalar: the value itself
        double secondsSince2001 = 0;                // Date
        const Value::Array* keys = nullptr;         // Dictionary: UIDs of the keys
        const Value::Array* items = nullptr;        // Array, Dictionary: UIDs of the elements
        const Value::Dictionary* fields = nullptr;  // Fields: every field but "$class"
    };

    // Only the first message is kept, so failures reported while nested calls unwind do not hide
    // the cause. It always returns false, so callers can write `return fail(...)`.
    bool fail(std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
        }
        return false;
    }
    bool shapeOf(std::uint64_t uid, Shape& shape);
    bool referenceTo(const Value& value, std::uint64_t& uid);
    bool allReferences(const Value* list, const char* field);
    bool measureInline(const Value& value, int enclosing, std::uint64_t& weight, int& height);
    bool addChild(const Value& child, int enclosing, std::uint64_t& weight, int& height);
    std::optional<Value> buildInline(const Value& value);

    const Value::Array& objects_;
    std::vector<State> state_;
    std::vector<std::uint64_t> weight_;
    std::vector<int> height_;
    std::string error_;
};

// Accepts only a UID below the object count. With 5 objects, UID 4 passes and UID 5 fails.
bool Decoder::referenceTo(const Value& value, std::uint64_t& uid) {
    const std::optional<std::uint64_t> found = uidOf(value);
    if (!found) {
        return fail("a reference that is not a UID");
    }
    if (*found >= objects_.size()) {
        return fail("a reference to object " + std::to_string(*found) + " of " +
                    std::to_string(objects_.size()));
    }
    uid = *found;
    return true;
}

// A null list means the field is absent. Checking stops at the first item that is not an in-range
// UID.
bool Decoder::allReferences(const Value* list, const char* field) {
    if (!list || !list->isArray()) {
        return fail(std::string("a missing or malformed ") + field);
    }
    for (const Value& item : *list->asArray()) {
        std::uint64_t uid = 0;
        if (!referenceTo(item, uid)) {
            return false;
        }
    }
    return true;
}

// UID 0 always decodes as null, whatever slot 0 holds. Plain scalars stand for themselves. A
// dictionary is classified by the "$classname" string of the entry its "$class" points to; for
// example, "NSMutableSet" becomes an Array, so sets decode as arrays.
bool Decoder::shapeOf(std::uint64_t uid, Shape& shape) {
    shape = Shape{};
    if (uid == 0) {
        return true;  // "$null"
    }
    const Value& object = objects_[uid];
    switch (object.kind()) {
        case Value::Kind::String:
        case Value::Kind::Integer:
        case Value::Kind::Real:
        case Value::Kind::Bool:
        case Value::Kind::Data:
        case Value::Kind::Date:
            shape.kind = Shape::Kind::Scalar;
            shape.scalar = &object;
            return true;
        case Value::Kind::Null:
        case Value::Kind::Array:
            return fail("object " + std::to_string(uid) + " is a bare " +
                        std::string(Value::kindName(object.kind())));
        case Value::Kind::Dictionary:
            break;
    }
    // A dictionary that is itself a {"CF$UID": n} reference cannot be an object.
    if (uidOf(object)) {
        return fail("object " + std::to_string(uid) + " is a bare reference");
    }
    const Value* classRef = object.find("$class");
    std::uint64_t classUid = 0;
    if (!classRef || !referenceTo(*classRef, classUid)) {
        return fail("object " + std::to_string(uid) + " has no class");
    }
    // Of the class entry, only "$classname" is checked; "$classes" is not read.
    const Value* classNameValue = objects_[classUid].find("$classname");
    const std::string* className = classNameValue ? classNameValue->asString() : nullptr;
    if (!className) {
        return fail("object " + std::to_string(uid) + " names a malformed class entry");
    }
    const std::string& name = *className;
    if (isOneOf(name, {"NSArray", "NSMutableArray", "NSSet", "NSMutableSet", "NSOrderedSet",
                       "NSMutableOrderedSet"})) {
        const Value* items = object.find("NS.objects");
        if (!allReferences(items, "NS.objects")) {
            return false;
        }
        shape.kind = Shape::Kind::Array;
        shape.items = items->asArray();
        return true;
    }
    if (isOneOf(name, {"NSDictionary", "NSMutableDictionary"})) {
        const Value* keys = object.find("NS.keys");
        const Value* items = object.find("NS.objects");
        if (!allReferences(keys, "NS.keys") || !allReferences(items, "NS.objects")) {
            return false;
        }
        // Keys and values pair up by index, so the two lists must have equal length.
        if (keys->size() != items->size()) {
            return fail("a dictionary with " + std::to_string(keys->size()) + " keys and " +
                        std::to_string(items->size()) + " values");
        }
        shape.kind = Shape::Kind::Dictionary;
        shape.keys = keys->asArray();
        shape.items = items->asArray();
        return true;
    }
    if (isOneOf(name, {"NSString", "NSMutableString"})) {
        const Value* text = object.find("NS.string");
        if (!text || !text->isString()) {
            return fail("a string object without NS.string");
        }
        shape.kind = Shape::Kind::Scalar;
        shape.scalar = text;
        return true;
    }
    if (isOneOf(name, {"NSData", "NSMutableData"})) {
        const Value* bytes = object.find("NS.data");
        if (!bytes) {
            // "NS.bytes" is accepted when "NS.data" is absent.
            bytes = object.find("NS.bytes");
        }
        if (!bytes || !bytes->isData()) {
            return fail("a data object without NS.data");
        }
        shape.kind = Shape::Kind::Scalar;
        shape.scalar = bytes;
        return true;
    }
    if (name == "NSDate") {
        const Value* time = object.find("NS.time");
        if (!time || !(time->isReal() || time->isInteger())) {
            return fail("a date object without NS.time");
        }
        // NS.time counts seconds since 2001; adding kSecondsFrom1970To2001 gives seconds since
        // 1970 for the year-range check.
        if (!plistdetail::isSupportedDate(time->doubleValue() + kSecondsFrom1970To2001)) {
            return fail("a date outside the years 1 to 9999");
        }
        shape.kind = Shape::Kind::Date;
        shape.secondsSince2001 = time->doubleValue();
        return true;
    }
    // NSNull leaves the Shape at kind Null.
    if (name == "NSNull") {
        return true;
    }
    // Any other class keeps its whole field dictionary, "$class" included; measure() and build()
    // skip that key.
    shape.kind = Shape::Kind::Fields;
    shape.fields = object.asDictionary();
    return true;
}

// A Done object reached again under a different parent may sit deeper than before. For example, an
// object of height 3 reached at enclosing 2 reaches depth 5, so the cached height is rechecked
// against the limit.
bool Decoder::measure(std::uint64_t uid, int enclosing) {
    if (state_[uid] == State::Done) {
        if (enclosing + height_[uid] > PropertyList::kMaxDepth) {
            return fail("nesting deeper than " + std::to_string(PropertyList::kMaxDepth) + " levels");
        }
        return true;
    }
    if (state_[uid] == State::OnPath) {
        return fail("a reference cycle through object " + std::to_string(uid));
    }
    Shape shape;
    if (!shapeOf(uid, shape)) {
        return false;
    }
    // An object counts as one value. Scalars have height 0; a container has height 1 plus its
    // tallest child.
    std::uint64_t weight = 1;
    int height = 0;
    if (shape.kind == Shape::Kind::Array || shape.kind == Shape::Kind::Dictionary ||
        shape.kind == Shape::Kind::Fields) {
        // The depth check comes before the object is marked OnPath.
        if (enclosing >= PropertyList::kMaxDepth) {
            return fail("nesting deeper than " + std::to_string(PropertyList::kMaxDepth) + " levels");
        }
        // The object is marked before its children are walked, so a child that refers back to it
        // is reported as a cycle.
        state_[uid] = State::OnPath;
        height = 1;
        const auto add = [&](const Value& child) { return addChild(child, enclosing, weight, height); };
        // Keys count as values too: a little over the real count, and it follows keys into cycles.
        for (const Value::Array* list : {shape.keys, shape.items}) {
            if (list) {
                for (const Value& child : *list) {
                    if (!add(child)) {
                        return false;
                    }
                }
            }
        }
        if (shape.fields) {
            for (const auto& [key, child] : *shape.fields) {
                if (key != "$class" && !add(child)) {
                    return false;
                }
            }
        }
    }
    // An object becomes Done only after every child succeeded. Each later reference reuses its
    // full cached weight, so an object of weight 1000 referenced three times adds 3000 toward
    // kMaxNodes.
    state_[uid] = State::Done;
    weight_[uid] = weight;
    height_[uid] = height;
    return true;
}

// A field value of an object of another class: a reference, or a value written in place (whose
// own references are followed as well).
bool Decoder::measureInline(const Value& value, int enclosing, std::uint64_t& weight, int& height) {
    // A reference takes the referenced object's cached weight and height, measuring the object
    // first if needed.
    if (uidOf(value)) {
        std::uint64_t uid = 0;
        if (!referenceTo(value, uid) || !measure(uid, enclosing)) {
            return false;
        }
        weight = weight_[uid];
        height = height_[uid];
        return true;
    }
    weight = 1;
    height = 0;
    if (!value.isArray() && !value.isDictionary()) {
        return true;
    }
    // Containers written in place count toward depth just as referenced objects do.
    if (enclosing >= PropertyList::kMaxDepth) {
        return fail("nesting deeper than " + std::to_string(PropertyList::kMaxDepth) + " levels");
    }
    height = 1;
    const auto add = [&](const Value& child) { return addChild(child, enclosing, weight, height); };
    if (const Value::Array* array = value.asArray()) {
        for (const Value& child : *array) {
            if (!add(child)) {
                return false;
            }
        }
    } else {
        // Only the values of an in-place dictionary are followed; its keys are plain strings and
        // add no weight.
        for (const auto& [key, child] : *value.asDictionary()) {
            if (!add(child)) {
                return false;
            }
        }
    }
    return true;
}

// Adds a child one level below `enclosing` to a container's weight and height; false (with the
// reason) when the child is bad or the expanded tree grows past the limit.
bool Decoder::addChild(const Value& child, int enclosing, std::uint64_t& weight, int& height) {
    std::uint64_t childWeight = 0;
    int childHeight = 0;
    // The child sits one level below its container.
    if (!measureInline(child, enclosing + 1, childWeight, childHeight)) {
        return false;
    }
    weight += childWeight;
    // A container's height is one more than its tallest child: children of heights 0 and 2 give
    // height 3.
    height = std::max(height, 1 + childHeight);
    // The limit is checked after each child, so the walk stops as soon as the count passes it,
    // without visiting the rest.
    return weight <= PropertyList::kMaxNodes || fail("more than " + std::to_string(PropertyList::kMaxNodes) +
                                                     " values once shared objects expand");
}

// shapeOf() runs again here, but after a successful measure() it meets no new failures. A shared
// object is built afresh for every reference, which is why measure() counts expanded weight.
std::optional<Value> Decoder::build(std::uint64_t uid) {
    Shape shape;
    if (!shapeOf(uid, shape)) {
        return std::nullopt;
    }
    switch (shape.kind) {
        case Shape::Kind::Null:
            return Value();
        case Shape::Kind::Scalar:
            return *shape.scalar;
        case Shape::Kind::Date:
            // Converts the archive's seconds since 2001 back to the Date's seconds since 1970.
            return Value(Date{shape.secondsSince2001 + kSecondsFrom1970To2001});
        case Shape::Kind::Array: {
            Value::Array array;
            array.reserve(shape.items->size());
            for (const Value& item : *shape.items) {
                std::optional<Value> value = buildInline(item);
                if (!value) {
                    return std::nullopt;
                }
                array.push_back(std::move(*value));
            }
            return Value(std::move(array));
        }
        case Shape::Kind::Dictionary: {
            // Keys go through buildInline(), so a key may be a plain string or a reference to a
            // string or NSString object; anything else is refused.
            Value::Dictionary::Entries entries;
            entries.reserve(shape.keys->size());
            for (std::size_t i = 0; i < shape.keys->size(); ++i) {
                std::optional<Value> key = buildInline((*shape.keys)[i]);
                if (!key || !key->isString()) {
                    fail("a dictionary key that is not a string");
                    return std::nullopt;
                }
                std::optional<Value> value = buildInline((*shape.items)[i]);
                if (!value) {
                    return std::nullopt;
                }
                entries.emplace_back(*key->asString(), std::move(*value));
            }
            // In the archive's order, which need not be sorted: sorted once.
            return Value(Value::Dictionary::withLastOfEqualKeys(std::move(entries)));
        }
        case Shape::Kind::Fields: {
            Value::Dictionary dictionary;
            for (const auto& [key, field] : *shape.fields) {
                if (key == "$class") {
                    continue;
                }
                std::optional<Value> value = buildInline(field);
                if (!value) {
                    return std::nullopt;
                }
                dictionary.emplace_hint(dictionary.end(), key, std::move(*value));
            }
            return Value(std::move(dictionary));
        }
    }
    // Reached only if kind holds a value outside the enumeration.
    return std::nullopt;
}

// References are resolved through build(). Arrays and dictionaries written in place are rebuilt
// because they may hold references, and other values are copied as they are.
std::optional<Value> Decoder::buildInline(const Value& value) {
    if (const std::optional<std::uint64_t> uid = uidOf(value)) {
        return build(*uid);  // measure() has checked the range
    }
    if (const Value::Array* array = value.asArray()) {
        Value::Array items;
        items.reserve(array->size());
        for (const Value& item : *array) {
            std::optional<Value> built = buildInline(item);
            if (!built) {
                return std::nullopt;
            }
            items.push_back(std::move(*built));
        }
        return Value(std::move(items));
    }
    if (const Value::Dictionary* dictionary = value.asDictionary()) {
        Value::Dictionary entries;
        for (const auto& [key, item] : *dictionary) {
            std::optional<Value> built = buildInline(item);
            if (!built) {
                return std::nullopt;
            }
            entries.emplace_hint(entries.end(), key, std::move(*built));
        }
        return Value(std::move(entries));
    }
    return value;
}

// Logs the reason as a warning and gives the empty result every refusal in unarchive() returns.
std::optional<Value> refuse(const std::string& reason) {
    Log::warning("keyed archive refused: " + reason);
    return std::nullopt;
}

}  // namespace

std::optional<Value> KeyedArchive::unarchive(std::string_view bytes) {
    std::string error;
    const std::optional<Value> top = plistdetail::parse(bytes, error);
    if (!top) {
        return refuse("not a property list (" + error + ")");
    }
    if (!top->isDictionary()) {
        return refuse("the top is not a dictionary");
    }
    // "$archiver" is optional; it is checked only when present.
    if (const Value* archiver = top->find("$archiver")) {
        if (!archiver->isString() || *archiver->asString() != kArchiver) {
            return refuse("\"$archiver\" is not \"" + std::string(kArchiver) + "\"");
        }
    }
    const Value* objects = top->find("$objects");
    // An empty "$objects" is refused because UID 0 must name a slot.
    if (!objects || !objects->isArray() || objects->size() == 0) {
        return refuse("no \"$objects\" array");
    }
    const Value* topObjects = top->find("$top");
    const Value* root = topObjects ? topObjects->find(kRootKey) : nullptr;
    const std::optional<std::uint64_t> rootUid = root ? uidOf(*root) : std::nullopt;
    if (!rootUid) {
        return refuse("no \"$top\" with a \"root\" reference");
    }
    // The root's range is checked here because measure() indexes state_ by UID directly.
    if (*rootUid >= objects->size()) {
        return refuse("the root refers to a missing object");
    }
    Decoder decoder(*objects->asArray());
    if (!decoder.measure(*rootUid, 0)) {
        return refuse(decoder.error());
    }
    // build() runs only after measure() has accepted the whole tree.
    std::optional<Value> value = decoder.build(*rootUid);
    if (!value) {
        return refuse(decoder.error());
    }
    return value;
}

}  // namespace platform
