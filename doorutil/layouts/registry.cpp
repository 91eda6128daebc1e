// The registry: a layout's entry, one file of doorutil/layouts/ each. Adding a layout adds its
// line here.
#include "doorutil/layouts/registry.h"

namespace doorutil::layouts {

// Resolves a layout to its constant entry; the line table and the binary form are both taken from
// that entry, so the three lookups agree for one layout. The switch has no default, and a value
// outside its cases gets kChainTxt, so the reference is bound in every case.
const Entry& entry(Layout layout) {
  switch (layout) {
    case Layout::kChain:
      return kChainTxt;
    case Layout::kCallinfo:
      return kCallinfoBbs;
    case Layout::kDorinfo:
      return kDorinfoDef;
    case Layout::kDoorSys:
      return kDoorSys;
    case Layout::kDoor32:
      return kDoor32Sys;
    case Layout::kBbsdev:
      return kBbsdevDrp;
    case Layout::kTribbs:
      return kTribbsSys;
    case Layout::kSfdoors:
      return kSfdoorsDat;
    case Layout::kDoorfile:
      return kDoorfileSr;
    case Layout::kDoordrop:
      return kDoordropIni;
    case Layout::kExitinfo:
      return kExitinfoBbs;
    case Layout::kPcboard:
      return kPcboardSys;
    case Layout::kUsers:
      return kUsersSys;
  }
  return kChainTxt;
}

std::span<const Line> table(Layout layout) {
  return entry(layout).lines;
}

BinaryForm form_of(Layout layout, std::string_view bytes) {
  const Entry& e = entry(layout);
  // An entry without a form_of rule, such as kUsersSys, yields a default BinaryForm and its bytes
  // are not looked at.
  return e.form_of != nullptr ? e.form_of(bytes) : BinaryForm{};
}

}  // namespace doorutil::layouts
