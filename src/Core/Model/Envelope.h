#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "src/Core/Model/Record.h"

namespace marlevo {

// A whole list reply: its "DATAS" made into item records of one class, in reply order.
template <typename Self, typename Item>
class Envelope : public RecordOf<Self> {
public:
    using ItemList = std::vector<std::shared_ptr<Item>>;

    // The item records; empty when absent. Built from a reply dictionary the list is never absent.
    const ItemList& dATAS() const { return items_ ? *items_ : empty(); }
    bool hasDATAS() const { return items_.has_value(); }
    void setDATAS(std::optional<ItemList> items) { items_ = std::move(items); }

protected:
    // "DATAS" as an array gives one item per dictionary element (others skipped), a single
    // dictionary gives one item, anything else none.
    void readItems(const platform::Value& datas, bool fromArchive) override {
        ItemList items;
        auto add = [&](const platform::Value& element) {
            if (!element.isDictionary()) {
                return;
            }
            if (fromArchive) {
                auto item = std::make_shared<Item>();
                if (item->readArchivedFields(element)) {
                    items.push_back(std::move(item));
                }
            } else {
                items.push_back(Item::modelObjectWithDictionary(element));
            }
        };
        if (const platform::Value::Array* array = datas.asArray()) {
            items.reserve(array->size());
            for (const platform::Value& element : *array) {
                add(element);
            }
        } else {
            add(datas);
        }
        items_ = std::move(items);
    }

    // The same rule for a parsed reply, of its first itemLimit elements only.
    void readElementItems(const platform::JsonElement& datas, std::size_t itemLimit) override {
        ItemList items;
        if (datas.isArray()) {
            items.reserve(std::min(datas.size(), itemLimit));
            FieldLookup::Guesses guesses;
            std::size_t taken = 0;
            for (const platform::JsonElement element : datas.elements()) {
                if (taken++ == itemLimit) {
                    break;
                }
                if (element.isObject()) {
                    items.push_back(Item::modelObjectWithElement(element, guesses));
                }
            }
        } else if (datas.isObject() && itemLimit > 0) {
            items.push_back(Item::modelObjectWithElement(datas));
        }
        items_ = std::move(items);
    }

    platform::Value itemValues(bool forArchive) const override {
        platform::Value::Array values;
        for (const auto& item : dATAS()) {
            values.push_back(forArchive ? item->archivedFields() : item->dictionaryRepresentation());
        }
        return platform::Value(std::move(values));
    }

    bool hasItems() const override { return items_.has_value(); }

    void copyItemsFrom(const Record& other) override { items_ = static_cast<const Envelope&>(other).items_; }

private:
    static const ItemList& empty() {
        static const ItemList kEmpty;
        return kEmpty;
    }

    std::optional<ItemList> items_;
};

}  // namespace marlevo
