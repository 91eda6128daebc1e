// The values drop files carry, one row each: the key that --json and --layout name it by, the
// layout value it belongs to, its kind, how a conversion writes it from the derived values, and
// how explaining reads it from a file; and the settings that fill values a file lacks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "doorutil/dos_text.h"
#include "doorutil/layouts.h"
#include "doorutil/record.h"

namespace doorutil {

// A value as explaining shows it: null where the file does not carry it.
struct ExplainValue {
  enum class Kind { kNull, kTruth, kNumber, kText };
  std::string_view key;
  Kind kind = Kind::kNull;
  bool truth = false;
  std::int64_t number = 0;
  std::string text{};
};

struct ValueRow {
  std::string_view key;
  Value value;  // the layout value it belongs to
  // As a conversion writes it (--layout): a text, or a truth written as one of two texts.
  std::string (*text)(const DropValues&) = nullptr;
  bool (*truth)(const DropValues&) = nullptr;
  // As explaining reads it from a file (--json and the Values line); null for a key only
  // --layout has.
  ExplainValue (*read)(const Explained&) = nullptr;
};

// Every row, in the order --json shows them.
std::span<const ValueRow> value_rows();
// The row of a key, or null.
const ValueRow* find_value(std::string_view key);

// A setting: the environment variable that fills a value where the input lacks it, with its
// fallback, and the record's field it fills; in the order they are checked.
struct Setting {
  Value value;
  const char* name;
  std::string_view fallback;
  std::string Record::*field;
};
std::span<const Setting> settings();

}  // namespace doorutil
