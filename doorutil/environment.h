// The names of the environment variables the program reads, in one place, so that the manual
// can be checked against them.
#pragma once

#include <array>
#include <string_view>

namespace doorutil::env {

inline constexpr const char* kAnsi = "ANSI";  // present: ANSI mode
inline constexpr const char* kBbs = "BBS";    // present: ANSI mode
inline constexpr const char* kNoColor = "NO_COLOR";
inline constexpr const char* kTerm = "TERM";
inline constexpr const char* kPassword = "CHAINCONV_PASSWORD";
inline constexpr const char* kPhone = "CHAINCONV_PHONE";
inline constexpr const char* kCity = "CHAINCONV_CITY";
inline constexpr const char* kBoard = "CHAINCONV_BOARD";
inline constexpr const char* kSysop = "CHAINCONV_SYSOP";
inline constexpr const char* kBbsSoftware = "CHAINCONV_BBS";
inline constexpr const char* kCharset = "CHAINCONV_CHARSET";
inline constexpr const char* kLanguage = "CHAINCONV_LANGUAGE";
// The BBSDEV.DRP a board announces to its door: read by /FB without /I.
inline constexpr const char* kBbsdevDrp = "BBSDEV_DRP";
// The DOORDROP.INI a board announces: read with --from=doordrop.ini when /I is not given.
inline constexpr const char* kDoordropIni = "DOORDROP_INI";
inline constexpr const char* kSourceDateEpoch = "SOURCE_DATE_EPOCH";
// "1": --explain and --json show the drop file's password.
inline constexpr const char* kShowPassword = "CHAINCONV_SHOW_PASSWORD";

inline constexpr std::array<std::string_view, 16> kAll = {
    kAnsi,      kBbs,         kNoColor,         kTerm,        kPassword, kPhone,
    kCity,      kBoard,       kSysop,           kBbsSoftware, kCharset,  kLanguage,
    kBbsdevDrp, kDoordropIni, kSourceDateEpoch, kShowPassword};

}  // namespace doorutil::env
