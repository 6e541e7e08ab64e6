#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace platform {

// Text keys and their values in one vector, sorted by key in byte order, one entry per key: the
// dictionary of a Value. It answers as a std::map of the same keys does (iteration in key order,
// find, operator[], emplace, insert_or_assign, erase, equality), at one allocation for all its
// entries. Unlike a map's, iterators, pointers and references to entries do not survive an
// insertion or an erasure; keys must not be changed through an iterator.
//
// A template only so that Value can hold it while it is still being declared.
template <typename T>
class SortedDictionary {
public:
    using key_type = std::string;
    using mapped_type = T;
    using value_type = std::pair<std::string, T>;
    using Entries = std::vector<value_type>;
    using iterator = typename Entries::iterator;
    using const_iterator = typename Entries::const_iterator;
    using size_type = std::size_t;

    SortedDictionary() = default;
    // Of equal keys in the list the first is kept, as a std::map keeps it.
    SortedDictionary(std::initializer_list<value_type> entries) {
        entries_.reserve(entries.size());
        for (const value_type& entry : entries) {
            emplace(entry.first, entry.second);
        }
    }

    // Entries in any order made into a dictionary by one sort, for a whole dictionary read at once
    // (inserting them one by one costs a move of the entries after each); of equal keys the last
    // is kept.
    static SortedDictionary withLastOfEqualKeys(Entries entries) {
        SortedDictionary dictionary;
        dictionary.entries_ = std::move(entries);
        dictionary.sortKeepingLast();
        return dictionary;
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const_iterator cbegin() const { return entries_.cbegin(); }
    const_iterator cend() const { return entries_.cend(); }

    size_type size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    void reserve(size_type count) { entries_.reserve(count); }

    iterator lower_bound(std::string_view key) {
        return std::lower_bound(entries_.begin(), entries_.end(), key, keyBefore);
    }
    const_iterator lower_bound(std::string_view key) const {
        return std::lower_bound(entries_.begin(), entries_.end(), key, keyBefore);
    }
    iterator find(std::string_view key) {
        const iterator it = lower_bound(key);
        return it != entries_.end() && it->first == key ? it : entries_.end();
    }
    const_iterator find(std::string_view key) const {
        const const_iterator it = lower_bound(key);
        return it != entries_.end() && it->first == key ? it : entries_.end();
    }
    bool contains(std::string_view key) const { return find(key) != entries_.end(); }
    size_type count(std::string_view key) const { return contains(key) ? 1 : 0; }

    // std::out_of_range when the key is not there.
    T& at(std::string_view key) {
        const iterator it = find(key);
        if (it == entries_.end()) {
            throw std::out_of_range("SortedDictionary::at: no such key");
        }
        return it->second;
    }
    const T& at(std::string_view key) const {
        const const_iterator it = find(key);
        if (it == entries_.end()) {
            throw std::out_of_range("SortedDictionary::at: no such key");
        }
        return it->second;
    }

    // The value under the key, made (default) first when the key is not there.
    T& operator[](std::string_view key) {
        iterator it = lower_bound(key);
        if (it == entries_.end() || it->first != key) {
            it = entries_.emplace(it, std::piecewise_construct, std::forward_as_tuple(key), std::tuple<>());
        }
        return it->second;
    }

    // Adds the entry unless the key is there already; the entry under the key, and whether it was added.
    template <typename K, typename... Args>
    std::pair<iterator, bool> emplace(K&& key, Args&&... args) {
        const std::string_view view(key);
        iterator it = lower_bound(view);
        if (it != entries_.end() && it->first == view) {
            return {it, false};
        }
        it = entries_.emplace(it, std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        return {it, true};
    }
    template <typename K, typename... Args>
    iterator emplace_hint(const_iterator hint, K&& key, Args&&... args) {
        if (hint == entries_.cend() && (entries_.empty() || entries_.back().first < std::string_view(key))) {
            entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                                  std::forward_as_tuple(std::forward<Args>(args)...));
            return std::prev(entries_.end());
        }
        return emplace(std::forward<K>(key), std::forward<Args>(args)...).first;
    }
    std::pair<iterator, bool> insert(const value_type& entry) { return emplace(entry.first, entry.second); }
    std::pair<iterator, bool> insert(value_type&& entry) {
        return emplace(std::move(entry.first), std::move(entry.second));
    }

    // Adds the entry, or replaces the value under its key; the entry, and whether it was added.
    template <typename K, typename M>
    std::pair<iterator, bool> insert_or_assign(K&& key, M&& value) {
        const std::string_view view(key);
        iterator it = lower_bound(view);
        if (it != entries_.end() && it->first == view) {
            it->second = std::forward<M>(value);
            return {it, false};
        }
        it = entries_.emplace(it, std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                              std::forward_as_tuple(std::forward<M>(value)));
        return {it, true};
    }
    template <typename K, typename M>
    iterator insert_or_assign(const_iterator hint, K&& key, M&& value) {
        if (hint == entries_.cend() && (entries_.empty() || entries_.back().first < std::string_view(key))) {
            entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                                  std::forward_as_tuple(std::forward<M>(value)));
            return std::prev(entries_.end());
        }
        return insert_or_assign(std::forward<K>(key), std::forward<M>(value)).first;
    }

    iterator erase(const_iterator position) { return entries_.erase(position); }
    size_type erase(std::string_view key) {
        const iterator it = find(key);
        if (it == entries_.end()) {
            return 0;
        }
        entries_.erase(it);
        return 1;
    }

    bool operator==(const SortedDictionary& other) const { return entries_ == other.entries_; }

private:
    static bool keyBefore(const value_type& entry, std::string_view key) { return entry.first < key; }
    static bool entryBefore(const value_type& a, const value_type& b) { return a.first < b.first; }

    // Sorts by key, equal keys in the order given, then keeps the last of each run of equal keys.
    void sortKeepingLast() {
        if (entries_.empty()) {
            return;
        }
        std::stable_sort(entries_.begin(), entries_.end(), entryBefore);
        iterator kept = entries_.begin();
        for (iterator it = entries_.begin() + 1; it != entries_.end(); ++it) {
            if (it->first != kept->first) {
                ++kept;
            }
            if (kept != it) {
                *kept = std::move(*it);
            }
        }
        entries_.erase(kept + 1, entries_.end());
    }

    Entries entries_;
};

}  // namespace platform
