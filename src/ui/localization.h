// The texts a player reads, in every language the game speaks: one content file per language,
// assets/text/<code>.json, of the form
//
//   { "name": "English", "texts": { "pause.title": "Paused", "stages.stage": "Stage {0}", ... } }
//
// Every file must hold every key of every other file (checked when they are loaded). The
// language starts as the system's (engine::SystemLanguage(), English when the game does not
// speak it) and can be switched at any time; LocalizedText labels follow the switch.
// The engine's log lines are not texts of this kind and never change with the language.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pourpaw {

// A text file that is missing, malformed or incomplete; the message names the file and the key.
class TextFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Localization {
  public:
    static constexpr const char* FALLBACK_LANGUAGE = "en";

    // The game's texts, loaded from the running engine's asset folder on first use.
    static Localization& Get();
    // The player's choice of language: applied now when the texts are loaded, else when they
    // are. Empty (no choice made) changes nothing. Reads no file, so start-up code can call it
    // anywhere.
    static void Prefer(const std::string& code);

    // Reads every <code>.json in the folder; throws TextFileError and keeps what was loaded
    // before when a file is bad or lacks a key another file has.
    void LoadFolder(const std::filesystem::path& folder);
    bool loaded() const { return !_tables.empty(); }

    const std::vector<std::string>& languages() const { return _codes; }  // in file-name order
    const std::string& language() const { return _language; }
    // False (and nothing changes) for a language the game does not speak.
    bool SetLanguage(std::string_view code);
    // The language to start in: `wanted` when the game speaks it, else the system's, else English.
    std::string ChooseLanguage(std::string_view wanted) const;
    // The next language in order, after the last the first.
    std::string NextLanguage() const;
    // The language's own name for itself ("日本語"), or the code when it is unknown.
    std::string LanguageName(std::string_view code) const;

    bool HasKey(std::string_view key) const;
    // The text in the current language; a missing key reads "[key]" so that it shows on screen.
    std::string Text(std::string_view key) const;
    // Text with "{0}", "{1}", ... replaced by the arguments.
    std::string Format(std::string_view key, std::initializer_list<std::string> args) const;

    // Goes up by one with every language switch, so labels can tell when to refresh.
    std::uint32_t revision() const { return _revision; }

  private:
    static Localization& Instance();

    struct Table {
        std::string name;
        std::map<std::string, std::string, std::less<>> texts;
    };
    const Table* Current() const;

    std::map<std::string, Table, std::less<>> _tables;
    std::vector<std::string> _codes;
    std::string _language;
    std::string _preferred;
    std::uint32_t _revision = 0;
};

}  // namespace pourpaw
