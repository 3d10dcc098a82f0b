// The game's texts in one language for the length of a scope (tests that read texts on
// screen); the language before comes back at its end.
#pragma once

#include <string>

#include "ui/localization.h"

namespace pourpaw::test {

class ScopedLanguage {
  public:
    explicit ScopedLanguage(const std::string& code) : _before(Localization::Get().language()) {
        Localization::Get().SetLanguage(code);
    }
    ~ScopedLanguage() { Localization::Get().SetLanguage(_before); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

  private:
    std::string _before;
};

}  // namespace pourpaw::test
