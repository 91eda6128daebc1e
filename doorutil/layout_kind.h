// The drop-file layouts, by name.
#pragma once

#include <array>

namespace doorutil {

// The drop-file layouts.
enum class Layout {
  kChain,
  kCallinfo,
  kDorinfo,
  kDoorSys,
  kDoor32,
  kBbsdev,
  kTribbs,
  kSfdoors,
  kDoorfile,
  kDoordrop,
  kExitinfo,
  kPcboard,
  kUsers,
};

// Every layout, in the order of the enum.
inline constexpr std::array<Layout, 13> kLayouts = {
    Layout::kChain,    Layout::kCallinfo, Layout::kDorinfo, Layout::kDoorSys,  Layout::kDoor32,
    Layout::kBbsdev,   Layout::kTribbs,   Layout::kSfdoors, Layout::kDoorfile, Layout::kDoordrop,
    Layout::kExitinfo, Layout::kPcboard,  Layout::kUsers};

}  // namespace doorutil
