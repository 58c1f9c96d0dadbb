// The names whose Item the tests know in advance, read from item_names.txt,
// which the command-line tests read too: the one statement of the name rule's
// expectations outside the product.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ItemName {
  std::wstring name;
  bool hasItem = true;
  bool wideOnly = false;  // only the handle and wide readings can deliver it
  std::optional<std::wstring> sibling;  // what a path names instead; nullopt: no entry
};

// Every row of the table, in its order.
const std::vector<ItemName>& itemNames();

// Whether a name has an item: as the table says, else yes.
bool hasItem(const std::wstring& name);

}  // namespace testsupport
