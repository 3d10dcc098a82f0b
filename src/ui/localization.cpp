/*
 * Reads one JSON table of texts per language, checks that they all hold the same keys, and answers
 * look-ups in the current language. Callers come in through Get, which loads on first use and
 * again after a failed load; Prefer only notes a choice when nothing is loaded yet. Both work on
 * the same single instance. A change of language raises the revision, which labels compare with
 * the one they last showed.
 */
#include "ui/localization.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/engine.h"
#include "platform/json_parse.h"
#include "platform/services/file_io.h"
#include "platform/system_language.h"

namespace pourpaw {

namespace {

constexpr std::size_t kMaxTextFileBytes = 1u << 20;  // a text file is a few kilobytes

// Both ways a read can fail, an exception and an empty optional, become a TextFileError naming the
// file, so callers handle a single type.
std::string ReadText(const std::filesystem::path& file) {
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = engine::ReadWholeFile(file, kMaxTextFileBytes);
    } catch (const std::exception& e) {
        throw TextFileError(file.string() + ": cannot be read (" + e.what() + ")");
    }
    if (!bytes) throw TextFileError(file.string() + ": cannot be read");
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

Localization& Localization::Instance() {
    static Localization instance;
    return instance;
}

void Localization::Prefer(const std::string& code) {
    if (code.empty()) return;  // no choice made: the language stays (the system's at first)
    Localization& instance = Instance();
    // Kept even when the texts are loaded later: LoadFolder reads it while no language is set yet.
    instance._preferred = code;
    // Going through ChooseLanguage means a code without a table is not refused but replaced, by
    // the system's language first.
    if (instance.loaded()) instance.SetLanguage(instance.ChooseLanguage(code));
}

Localization& Localization::Get() {
    Localization& instance = Instance();
    if (!instance.loaded()) {
        // Without a running engine the asset folder fixed at build time is used.
        const std::filesystem::path assets = engine::Engine::Exists() ? engine::Engine::Get().assetDir
                                                                      : std::filesystem::path(POURPAW_ASSET_DIR);
        instance.LoadFolder(assets / "text");
    }
    return instance;
}

// Everything is read and checked in local variables; the members change only after the last check,
// so a throw leaves the earlier tables and language in place.
void Localization::LoadFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code a missing folder gives an empty loop instead of a filesystem exception,
    // and is reported below as a TextFileError.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec || files.empty()) throw TextFileError(folder.string() + ": no text files (<language>.json)");
    // Directory order is unspecified; sorting fixes the order of _codes, which NextLanguage steps
    // through and ChooseLanguage falls back on.
    std::sort(files.begin(), files.end());

    std::map<std::string, Table, std::less<>> tables;
    std::vector<std::string> codes;
    for (const auto& file : files) {
        const std::string where = file.string();
        nlohmann::ordered_json j;
        try {
            j = engine::ParseJson(ReadText(file), where);
        } catch (const TextFileError&) {
            // Already names the file, so it passes unchanged; other exceptions are converted
            // below.
            throw;
        } catch (const std::exception& e) {
            throw TextFileError(e.what());
        }
        if (!j.is_object()) throw TextFileError(where + ": expected an object");
        Table table;
        auto name = j.find("name");
        if (name == j.end() || !name->is_string()) throw TextFileError(where + ": /name: expected the language's name");
        table.name = name->get<std::string>();
        auto texts = j.find("texts");
        if (texts == j.end() || !texts->is_object()) throw TextFileError(where + ": /texts: expected an object");
        for (auto it = texts->begin(); it != texts->end(); ++it) {
            if (!it->is_string()) throw TextFileError(where + ": /texts/" + it.key() + ": expected a text");
            table.texts.emplace(it.key(), it->get<std::string>());
        }
        // The file name is the language code: "en.json" gives "en".
        const std::string code = file.stem().string();
        codes.push_back(code);
        tables.emplace(code, std::move(table));
    }
    // Every language has every key: a text missing in one language would show as its key.
    for (const auto& [code, table] : tables)
        for (const auto& [otherCode, other] : tables)
            for (const auto& [key, text] : other.texts)
                if (!table.texts.contains(key))
                    throw TextFileError((folder / (code + ".json")).string() + ": /texts: no text for '" + key +
                                        "' (" + otherCode + ".json has one)");

    // The tables must be in place before ChooseLanguage runs, since it looks the codes up in them.
    _tables = std::move(tables);
    _codes = std::move(codes);
    // A reload keeps the running language if it still has a table; the player's preference counts
    // only on the first load.
    const std::string start = ChooseLanguage(_language.empty() ? _preferred : _language);
    if (start != _language) {
        _language = start;
        ++_revision;
    }
}

// Choosing the language already in use succeeds without raising the revision, so no label
// refreshes for nothing.
bool Localization::SetLanguage(std::string_view code) {
    if (!_tables.contains(code)) return false;
    if (_language != code) {
        _language = std::string(code);
        ++_revision;
    }
    return true;
}

std::string Localization::ChooseLanguage(std::string_view wanted) const {
    if (_tables.contains(wanted)) return std::string(wanted);
    if (std::string system = engine::SystemLanguage(); _tables.contains(system)) return system;
    if (_tables.contains(FALLBACK_LANGUAGE)) return FALLBACK_LANGUAGE;
    // Last resort, the first code in order: with only "de" and "fr" loaded, wanted "ja" and system
    // "es" give "de". Empty only when nothing is loaded.
    return _codes.empty() ? std::string() : _codes.front();
}

std::string Localization::NextLanguage() const {
    auto it = std::find(_codes.begin(), _codes.end(), _language);
    // The end test comes first, so the iterator is never advanced past the end. With "en" and
    // "ja", "en" gives "ja" and "ja" wraps to "en"; an unknown current language also gives the
    // first.
    if (it == _codes.end() || ++it == _codes.end()) return _codes.empty() ? std::string() : _codes.front();
    return *it;
}

std::string Localization::LanguageName(std::string_view code) const {
    auto it = _tables.find(code);
    return it == _tables.end() ? std::string(code) : it->second.name;
}

// The pointer leads into _tables, so it must not be kept across a LoadFolder. Null while no
// language is set.
const Localization::Table* Localization::Current() const {
    auto it = _tables.find(_language);
    return it == _tables.end() ? nullptr : &it->second;
}

// Looks only in the current language, yet the answer holds for every language, because LoadFolder
// refuses tables whose keys differ.
bool Localization::HasKey(std::string_view key) const {
    const Table* t = Current();
    return t && t->texts.find(key) != t->texts.end();
}

std::string Localization::Text(std::string_view key) const {
    if (const Table* t = Current())
        if (auto it = t->texts.find(key); it != t->texts.end()) return it->second;
    return "[" + std::string(key) + "]";
}

std::string Localization::Format(std::string_view key, std::initializer_list<std::string> args) const {
    std::string text = Text(key);
    int index = 0;
    for (const std::string& arg : args) {
        const std::string mark = "{" + std::to_string(index++) + "}";
        // Replaces every occurrence of the mark and goes on searching behind the inserted text, so
        // an argument that contains its own mark cannot loop forever. "Stage {0}" with "3" becomes
        // "Stage 3"; a mark without an argument stays as it is.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + arg.size()))
            text.replace(at, mark.size(), arg);
    }
    return text;
}

}  // namespace pourpaw
