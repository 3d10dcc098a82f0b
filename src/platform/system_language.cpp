/*
 * Reads the locale variables and cuts the language code out of the first one that is not empty.
 */
#include "platform/system_language.h"

#include <cctype>
#include <cstdlib>

namespace engine {

std::string LanguageOfLocale(std::string_view locale) {
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        // A digit or other sign inside the language part rejects the whole name: "e1_GB" gives an
        // empty text.
        if (!std::isalpha(static_cast<unsigned char>(c))) return {};
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (code.size() < 2 || code.size() > 3) return {};
    if (code == "c" || code == "posix") return {};
    return code;
}

std::string SystemLanguage() {
    // The first variable that is set decides, as for the C library's messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // LC_ALL=C ends the search with an empty text even when LANG is ja_JP.
        if (value && *value) return LanguageOfLocale(value);
    }
    return {};
}

}  // namespace engine
