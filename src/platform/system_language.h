// The player's language as the system reports it: a two-letter code ("ja", "en") or an empty
// text when the system names none. On the desktop it comes from the locale variables
// (LC_ALL, then LC_MESSAGES, then LANG, as the C library orders them: "ja_JP.UTF-8" gives
// "ja"; "C" and "POSIX" name no language); in a browser, from the page's language.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string SystemLanguage();
// The language part of a locale name ("en_GB.UTF-8@euro" → "en"), lower case; empty for "C",
// "POSIX" and anything that does not start with two or three letters.
std::string LanguageOfLocale(std::string_view locale);

}  // namespace engine
