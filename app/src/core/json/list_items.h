#pragma once

// JSON text with a list of any length in it, read item by item.

#include "core/json/json.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace ovk::json {

// A list that parse() hands over item by item: each item of the list under
// `key` of the top-level object (with no `key`, of the top-level list itself)
// goes to `item` as soon as it is read and is
// dropped after, so a long list never stands whole as a document beside the
// records made of it; the document keeps an empty list in its place. Each
// `key` of the top-level object first calls `restart`: the items given
// before no longer count (a later value under a name replaces the earlier
// one). When set, `expect` is told as the list opens how many items it holds,
// counted ahead in the text so a reader can make room for them at once (a
// hint: text that fails to parse may count wrong). None may throw.
struct ListItems {
  std::string_view key;
  std::function<void(const Json& item)> item;
  std::function<void()> restart;
  std::function<void(std::size_t items)> expect = {};
};

// As parse(text), with the items of `list` handed over.
Json parse(std::string_view text, const ListItems& list);

}  // namespace ovk::json
