#pragma once
// A cache of at most a fixed number of entries that lets the least recently used one go to make
// room. The caches keyed by what is drawn use it: a running timer or clock draws a text never
// drawn before every second, and must not make the program grow for as long as it runs.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

namespace lumora {

template <typename Key, typename Value, typename Hash = std::hash<Key>,
          typename Equal = std::equal_to<Key>>
class LruCache {
public:
    using Entry = std::pair<Key, Value>;

    explicit LruCache(std::size_t capacity) : capacity_(std::max<std::size_t>(1, capacity)) {}

    std::size_t size() const { return entries_.size(); }
    std::size_t capacity() const { return capacity_; }

    // The value kept for the key, now the most recently used; null when none is kept.
    Value* find(const Key& key) {
        const auto found = index_.find(std::cref(key));
        if (found == index_.end()) {
            return nullptr;
        }
        entries_.splice(entries_.begin(), entries_, found->second);
        return &found->second->second;
    }

    // Keeps the value for a key not kept yet. The entry let go to make room, if any, is handed
    // back for its owner to release what it holds.
    std::optional<Entry> insert(Key key, Value value) {
        std::optional<Entry> evicted;
        if (entries_.size() >= capacity_) {
            index_.erase(std::cref(entries_.back().first));
            evicted.emplace(std::move(entries_.back()));
            entries_.pop_back();
        }
        entries_.emplace_front(std::move(key), std::move(value));
        index_.emplace(std::cref(entries_.front().first), entries_.begin());
        return evicted;
    }

    // Every entry, most recently used first.
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }

    void clear() {
        index_.clear();
        entries_.clear();
    }

private:
    using Ref = std::reference_wrapper<const Key>;
    struct RefHash {
        std::size_t operator()(Ref key) const { return Hash{}(key.get()); }
    };
    struct RefEqual {
        bool operator()(Ref a, Ref b) const { return Equal{}(a.get(), b.get()); }
    };

    std::size_t capacity_;
    std::list<Entry> entries_;
    // The keys are the entries' own, so no key is held twice.
    std::unordered_map<Ref, typename std::list<Entry>::iterator, RefHash, RefEqual> index_;
};

}  // namespace lumora
