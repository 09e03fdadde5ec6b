// The record type of the plug-in and its text forms.
//
// `Json` keeps members in first-insertion order (stored records and their text forms
// depend on it), keeps integers apart from floats, and finds members through a hash
// index so that large objects stay fast. `dumps`/`loads` are our own writer and reader:
// they produce and accept the exact text forms stored records use (", " and ": "
// separators, \u escapes, NaN/Infinity, indent 1, sorted keys, float text "1.0"), with
// the reader's error messages worded as callers and logs expect them.
//
// Object rules:
//  - members keep the order in which their keys first arrived; assigning an existing key
//    keeps its place, a new key goes last; erasing and re-adding a key puts it last;
//  - a text with a key twice reads as the last value at the first key's place;
//  - `==` on objects ignores member order (as records compare); compare `dumps` texts
//    where the order itself is what is checked;
//  - never change a key through an iterator of the underlying map: the index would not know.
#pragma once

#include "core/orx_error.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cassert>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace orx {

// Insertion-ordered map for the object members of `Json`, modelled on nlohmann::ordered_map.
// Members live in a vector in insertion order; once an object has more than a handful of
// members, a hash index from key to position makes find/emplace/operator[]/at/count
// constant-time (small objects, the common record, search linearly and carry no index).
// The index is a flat open-addressing table of positions (no key copies, no node per
// member); erasing re-indexes, as erasing already moves the members after it.
template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class IndexedMap {
 public:
  using key_type = Key;
  using mapped_type = T;
  // Keys are not const inside the vector so that growing it moves members instead of
  // copying them; the map itself never hands out a way to change a key.
  using value_type = std::pair<Key, T>;
  using allocator_type = typename std::allocator_traits<Allocator>::template rebind_alloc<value_type>;
  using Container = std::vector<value_type, allocator_type>;
  using iterator = typename Container::iterator;
  using const_iterator = typename Container::const_iterator;
  using reverse_iterator = typename Container::reverse_iterator;
  using const_reverse_iterator = typename Container::const_reverse_iterator;
  using size_type = typename Container::size_type;
  using difference_type = typename Container::difference_type;
  using reference = value_type&;
  using const_reference = const value_type&;
  using key_compare = std::equal_to<>;

  // Objects up to this size search linearly and keep no index.
  static constexpr size_type kIndexFrom = 12;

  IndexedMap() = default;
  explicit IndexedMap(const Allocator&) {}
  template <class It>
  IndexedMap(It first, It last, const Allocator& = Allocator()) {
    insert(first, last);
  }
  IndexedMap(std::initializer_list<std::pair<const Key, T>> init, const Allocator& = Allocator()) {
    insert(init.begin(), init.end());
  }

  iterator begin() noexcept { return items_.begin(); }
  iterator end() noexcept { return items_.end(); }
  const_iterator begin() const noexcept { return items_.begin(); }
  const_iterator end() const noexcept { return items_.end(); }
  const_iterator cbegin() const noexcept { return items_.cbegin(); }
  const_iterator cend() const noexcept { return items_.cend(); }
  reverse_iterator rbegin() noexcept { return items_.rbegin(); }
  reverse_iterator rend() noexcept { return items_.rend(); }
  const_reverse_iterator rbegin() const noexcept { return items_.rbegin(); }
  const_reverse_iterator rend() const noexcept { return items_.rend(); }

  bool empty() const noexcept { return items_.empty(); }
  size_type size() const noexcept { return items_.size(); }
  size_type max_size() const noexcept { return items_.max_size(); }
  size_type capacity() const noexcept { return items_.capacity(); }
  void reserve(size_type n) { items_.reserve(n); }
  void clear() noexcept {
    items_.clear();
    slots_.clear();
  }

  iterator find(std::string_view key) { return items_.begin() + static_cast<difference_type>(pos_of(key)); }
  const_iterator find(std::string_view key) const {
    return items_.begin() + static_cast<difference_type>(pos_of(key));
  }
  size_type count(std::string_view key) const { return pos_of(key) != items_.size() ? 1 : 0; }
  bool contains(std::string_view key) const { return pos_of(key) != items_.size(); }

  T& at(std::string_view key) {
    const size_type p = pos_of(key);
    if (p == items_.size()) throw std::out_of_range("key not found");
    return items_[p].second;
  }
  const T& at(std::string_view key) const {
    const size_type p = pos_of(key);
    if (p == items_.size()) throw std::out_of_range("key not found");
    return items_[p].second;
  }

  // Adds (key, value) last unless the key is there; never replaces.
  template <class K, class... Args>
  std::pair<iterator, bool> emplace(K&& key, Args&&... args) {
    const size_type p = pos_of(std::string_view(key));
    if (p != items_.size()) return {items_.begin() + static_cast<difference_type>(p), false};
    items_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                        std::forward_as_tuple(std::forward<Args>(args)...));
    note_added();
    return {std::prev(items_.end()), true};
  }
  template <class K, class V>
  std::pair<iterator, bool> try_emplace(K&& key, V&& value) {
    return emplace(std::forward<K>(key), std::forward<V>(value));
  }
  // Replaces the value of a key that is there (keeping its place) or adds the key last.
  template <class K, class V>
  std::pair<iterator, bool> insert_or_assign(K&& key, V&& value) {
    const size_type p = pos_of(std::string_view(key));
    if (p != items_.size()) {
      items_[p].second = std::forward<V>(value);
      return {items_.begin() + static_cast<difference_type>(p), false};
    }
    items_.emplace_back(std::forward<K>(key), std::forward<V>(value));
    note_added();
    return {std::prev(items_.end()), true};
  }

  // Adds (key, value) last without looking the key up, for a caller that knows the key is
  // not there (a record built from a fixed list of keys); the index learns it as with emplace.
  template <class K, class V>
  T& append_new(K&& key, V&& value) {
    assert(pos_of(std::string_view(key)) == items_.size() && "append_new: key already present");
    items_.emplace_back(std::forward<K>(key), std::forward<V>(value));
    note_added();
    return items_.back().second;
  }

  template <class K>
  T& operator[](K&& key) {
    return emplace(std::forward<K>(key)).first->second;
  }
  T& operator[](const key_type& key) { return emplace(key).first->second; }
  const T& operator[](std::string_view key) const { return at(key); }

  template <class P>
  std::pair<iterator, bool> insert(P&& value) {
    return emplace(std::forward<P>(value).first, std::forward<P>(value).second);
  }
  template <class InputIt,
            class = std::enable_if_t<std::is_convertible_v<typename std::iterator_traits<InputIt>::iterator_category,
                                                           std::input_iterator_tag>>>
  void insert(InputIt first, InputIt last) {
    for (; first != last; ++first) emplace(first->first, first->second);
  }

  size_type erase(std::string_view key) {
    const size_type p = pos_of(key);
    if (p == items_.size()) return 0;
    erase(items_.begin() + static_cast<difference_type>(p));
    return 1;
  }
  iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
  iterator erase(const_iterator pos) { return erase(pos, std::next(pos)); }
  iterator erase(const_iterator first, const_iterator last) {
    const auto offset = first - items_.cbegin();
    if (first != last) {
      items_.erase(first, last);
      rebuild_index();
    }
    return items_.begin() + offset;
  }

  void swap(IndexedMap& other) noexcept {
    items_.swap(other.items_);
    slots_.swap(other.slots_);
  }

  // Same keys with equal values, in any order.
  friend bool operator==(const IndexedMap& a, const IndexedMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [k, v] : a.items_) {
      const auto it = b.find(k);
      if (it == b.end() || !(it->second == v)) return false;
    }
    return true;
  }
  friend std::partial_ordering operator<=>(const IndexedMap& a, const IndexedMap& b) {
    if (a == b) return std::partial_ordering::equivalent;
    return std::lexicographical_compare_three_way(
        a.begin(), a.end(), b.begin(), b.end(), [](const value_type& x, const value_type& y) -> std::partial_ordering {
          if (const auto c = x.first <=> y.first; c != 0) return c;
          return x.second <=> y.second;
        });
  }

 private:
  // A slot holds 0 (empty) or the upper 32 bits of the key's hash over (position + 1).
  static std::uint64_t hash_of(std::string_view key) noexcept { return std::hash<std::string_view>{}(key); }
  static std::uint64_t slot_of(std::uint64_t h, size_type pos) noexcept {
    return (h & 0xFFFFFFFF00000000ULL) | static_cast<std::uint64_t>(pos + 1);
  }

  // Position of `key`, or size() when absent.
  size_type pos_of(std::string_view key) const {
    if (slots_.empty()) {
      for (size_type p = 0; p < items_.size(); ++p)
        if (items_[p].first == key) return p;
      return items_.size();
    }
    const std::uint64_t h = hash_of(key);
    const size_type mask = slots_.size() - 1;
    for (size_type i = static_cast<size_type>(h) & mask;; i = (i + 1) & mask) {
      const std::uint64_t s = slots_[i];
      if (s == 0) return items_.size();
      if ((s ^ h) >> 32 == 0) {
        const auto p = static_cast<size_type>(s & 0xFFFFFFFFULL) - 1;
        if (items_[p].first == key) return p;
      }
    }
  }

  void place(size_type pos) noexcept {
    const std::uint64_t h = hash_of(items_[pos].first);
    const size_type mask = slots_.size() - 1;
    size_type i = static_cast<size_type>(h) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = slot_of(h, pos);
  }

  // Called after a member was appended: index it, growing the table at half load.
  void note_added() {
    const size_type n = items_.size();
    if (n <= kIndexFrom) return;
    if (n * 2 > slots_.size()) {
      try {
        rebuild_index();
      } catch (...) {
        items_.pop_back();
        if (items_.size() <= kIndexFrom) slots_.clear();
        throw;
      }
    } else {
      place(n - 1);
    }
  }

  // Indexes every member anew. Fewer members than the table was built for reuse it (so an
  // erase never allocates); more members get a table of twice their number or more.
  void rebuild_index() {
    const size_type n = items_.size();
    if (n <= kIndexFrom) {
      std::vector<std::uint64_t>().swap(slots_);
      return;
    }
    if (n * 2 <= slots_.size()) {
      std::fill(slots_.begin(), slots_.end(), 0);
    } else {
      size_type cap = 32;
      while (cap < n * 4) cap *= 2;  // half load right after growing
      std::vector<std::uint64_t> fresh(cap, 0);
      slots_.swap(fresh);
    }
    for (size_type p = 0; p < n; ++p) place(p);
  }

  Container items_;
  std::vector<std::uint64_t> slots_;  // empty while the object is small
};

using Json = nlohmann::basic_json<IndexedMap>;

struct DumpOpts {
  int indent = -1;             // < 0: one line; 0: line breaks without indentation
  bool sort_keys = false;      // by code point (= UTF-8 bytes)
  bool ensure_ascii = true;    // non-ASCII and U+007F as \uxxxx (surrogate pairs above U+FFFF)
  bool allow_nan = true;       // NaN, Infinity, -Infinity; otherwise ValueError
  std::optional<std::string> item_sep = std::nullopt;  // default ", " on one line, "," when indented
  std::optional<std::string> key_sep = std::nullopt;   // default ": "
};

// Raised by `loads`; what() is "<msg>: line L column C (char P)", for example
// "Expecting value: line 1 column 1 (char 0)". Positions count characters (code points).
class JsonDecodeError : public ValueError {
 public:
  // `byte_pos` is a byte offset into `doc`; the error turns it into characters.
  JsonDecodeError(const std::string& msg, std::string_view doc, std::size_t byte_pos);
  const char* type_name() const noexcept override { return "JSONDecodeError"; }
  std::string msg;      // without the position part
  std::size_t pos = 0;  // offset in characters (code points)
  int lineno = 1, colno = 1;
};

// Writes `value` as JSON text. Text that is not valid UTF-8 is written with U+FFFD in
// place of each bad sequence. Raises ValueError "Out of range float values are not JSON
// compliant" for NaN/Infinity when allow_nan is off, ValueError when nesting is deeper
// than 1000 levels, TypeError for binary values.
std::string dumps(const Json& value, const DumpOpts& opts = {});

// Reads one JSON value surrounded by optional blanks (space, tab, CR, LF). Accepts NaN,
// Infinity and -Infinity; numbers too large for a double read as +-Infinity; integers
// read as 64-bit integers (unsigned above the signed range) and, beyond 64 bits, as the
// nearest double; a duplicated key keeps its first place and its last value; a \u escape
// of a lone surrogate reads as U+FFFD. Raises JsonDecodeError for anything else,
// including invalid UTF-8 ("Invalid UTF-8 data"), a leading byte-order mark and nesting
// deeper than 512 levels.
Json loads(std::string_view text);

// Python's repr() of a float: shortest round-trip digits, ".0" added to whole numbers,
// exponent form only when the decimal exponent is < -4 or >= 16 ("1e-05", "1e+16",
// "1000000000000000.0", "-0.0"); "nan", "inf", "-inf".
std::string float_repr(double v);

// Record helpers: logic reads records through these so missing, null and wrong type stay apart.
bool truthy(const Json& v);              // null, false, 0, 0.0, "", [], {} are false
std::string text_of(const Json& v);      // the value's text form: True/False/None, 1.0, ['a', 1], {'k': 1}
bool same_value(const Json& a, const Json& b);  // member order ignored; true == 1, 1 == 1.0 (exactly)
// Python's int(): numbers truncated toward zero (NaN, infinities -> none); true/false
// -> 1/0; a text must hold a whole number: blanks around it, one sign, "_" between
// digits, any Unicode decimal digits; none when out of the 64-bit range or no number.
std::optional<long long> py_int(const Json& v);
// Python's float(): numbers, true/false; texts as float() reads them (blanks around,
// "_" between digits, "nan", "inf", "infinity" in any case; too large -> inf).
std::optional<double> py_float(const Json& v);

inline Json get(const Json& record, const std::string& key, Json fallback = nullptr) {
  if (!record.is_object()) return fallback;  // a non-record counts as an empty record
  auto it = record.find(key);
  return it == record.end() ? fallback : *it;
}

// Adds `key` last to a record known not to hold it yet, without looking it up (a record
// built key by key from a fixed list); raises type_error when `record` is not a record.
inline Json& append_new(Json& record, std::string_view key, Json value) {
  return record.get_ref<Json::object_t&>().append_new(std::string(key), std::move(value));
}

// Top-level merge: each key of `top` replaces the whole value; existing keys keep their
// place, new keys go last. A `base` that is not a record counts as an empty record;
// a `top` that is not a record raises TypeError.
Json merged(Json base, const Json& top);

}  // namespace orx
