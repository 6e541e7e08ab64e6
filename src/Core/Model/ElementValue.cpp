/*
 * Converts a parsed JSON element into a Value tree by recursing into arrays and objects, keeping
 * each scalar's kind.
 */
#include "src/Core/Model/ElementValue.h"

#include <string>
#include <utility>

namespace marlevo {

using platform::JsonElement;
using platform::Value;

Value elementValue(const JsonElement& element) {
    switch (element.kind()) {
        // An absent element and an explicit null both give the null Value.
        case JsonElement::Kind::Missing:
        case JsonElement::Kind::Null:
            return Value();
        case JsonElement::Kind::Bool:
            return Value(*element.boolean());
        case JsonElement::Kind::Integer:
            return Value(*element.integer());
        case JsonElement::Kind::Real:
            return Value(*element.real());
        case JsonElement::Kind::Text:
            return Value(std::string(*element.text()));
        case JsonElement::Kind::Array: {
            Value::Array array;
            // Reserving size() makes one allocation for the whole array.
            array.reserve(element.size());
            for (const JsonElement item : element.elements()) {
                array.push_back(elementValue(item));
            }
            return Value(std::move(array));
        }
        case JsonElement::Kind::Object: {
            Value::Dictionary dictionary;
            for (const auto& [key, value] : element.members()) {
                // insert_or_assign lets a later duplicate key overwrite an earlier one, e.g.
                // {"a":1,"a":2} gives a = 2.
                dictionary.insert_or_assign(std::string(key), elementValue(value));
            }
            return Value(std::move(dictionary));
        }
    }
    // Any kind the switch does not name falls through to null.
    return Value();
}

}  // namespace marlevo
