// The game's texts: both language files complete, a file lacking a key refused with its name,
// the system locale picking the language, and labels following a switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/system_language.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "save/save_test_support.h"
#include "support/test_world.h"
#include "ui/localization.h"

namespace pourpaw {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

TEST(Localization, TheGamesLanguageFilesAreCompleteAndNameThemselves) {
    Localization texts;
    ASSERT_NO_THROW(texts.LoadFolder(fs::path(POURPAW_ASSET_DIR) / "text"));
    // The order counts too: the vectors are compared element by element, so "en" has to come
    // before "ja".
    EXPECT_EQ(texts.languages(), (std::vector<std::string>{"en", "ja"}));
    EXPECT_EQ(texts.LanguageName("ja"), "日本語");
    EXPECT_EQ(texts.LanguageName("en"), "English");
    ASSERT_TRUE(texts.SetLanguage("ja"));
    EXPECT_EQ(texts.Text("pause.continue"), "つづける");
    EXPECT_EQ(texts.Format("pause.volume", {"80%"}), "音量 80%");
    ASSERT_TRUE(texts.SetLanguage("en"));
    EXPECT_EQ(texts.Format("pause.volume", {"80%"}), "Volume 80%");
    // An unknown key does not throw here; it comes back in brackets, so a gap shows up on the
    // screen.
    EXPECT_EQ(texts.Text("no.such.key"), "[no.such.key]");
    EXPECT_FALSE(texts.SetLanguage("fr"));
    // The refused "fr" has left English current, so the language after it is "ja".
    EXPECT_EQ(texts.NextLanguage(), "ja");
}

TEST(Localization, AFileLackingAKeyOrMalformedIsRefusedWithItsNameAndKeepsWhatWasLoaded) {
    test::ScratchDir dir;
    Write(dir.path() / "en.json", R"({"name": "English", "texts": {"a": "A", "b": "B"}})");
    Write(dir.path() / "ja.json", R"({"name": "日本語", "texts": {"a": "あ", "b": "い"}})");
    Localization texts;
    // A good load outside the try block gives the refused loads below something to preserve.
    texts.LoadFolder(dir.path());
    struct Case {
        const char* ja;
        const char* says;
    };
    // Each row breaks ja.json in one way: a missing key, a number where a text belongs, no name,
    // and JSON cut short. The second string is a part of the message that must appear, with the
    // file and the place in it.
    const Case cases[] = {
        {R"({"name": "日本語", "texts": {"a": "あ"}})", "ja.json: /texts: no text for 'b' (en.json has one)"},
        {R"({"name": "日本語", "texts": {"a": "あ", "b": 2}})", "ja.json: /texts/b: expected a text"},
        {R"({"texts": {"a": "あ", "b": "い"}})", "ja.json: /name"},
        {R"({"name": "日本語", "texts": {"a": "あ",)", "ja.json:1:"},
    };
    // All cases share one Localization, so anything a refused file left behind would carry over
    // into the next case as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ja);
        Write(dir.path() / "ja.json", c.ja);
        try {
            texts.LoadFolder(dir.path());
            ADD_FAILURE() << "loaded";
        } catch (const TextFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        // Selecting "ja" again shows that the language itself survived, not only the texts. Where
        // the refused file lacks "b" or holds 2 for it, い can only come from the first load.
        ASSERT_TRUE(texts.SetLanguage("ja"));
        EXPECT_EQ(texts.Text("b"), "い");
    }
}

TEST(Localization, TheSystemLocaleNamesTheLanguage) {
    // An empty code means the locale names no language. Territory, encoding and modifier are
    // dropped and case is folded, so "en_GB.UTF-8@euro" and "EN-us" both give "en". "fr" passes
    // through although the game has no French: matching against the loaded languages is left to
    // ChooseLanguage.
    const std::pair<const char*, const char*> cases[] = {
        {"ja_JP.UTF-8", "ja"}, {"en_GB.UTF-8@euro", "en"}, {"fr", "fr"},   {"EN-us", "en"},
        {"C", ""},             {"POSIX", ""},              {"C.UTF-8", ""}, {"", ""}, {"1234", ""},
    };
    for (const auto& [locale, code] : cases) EXPECT_EQ(engine::LanguageOfLocale(locale), code) << locale;

    const char* saved = std::getenv("LANG");
    // Copied before setenv, which may invalidate the pointer getenv returned; afterwards that
    // pointer only tells whether LANG was set at all. LC_ALL and LC_MESSAGES take precedence over
    // LANG in POSIX, so they are cleared for LANG to decide.
    const std::string keep = saved ? saved : "";
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    Localization texts;
    texts.LoadFolder(fs::path(POURPAW_ASSET_DIR) / "text");
    // An empty argument stands for no choice made, which lets the system's locale decide.
    EXPECT_EQ(texts.ChooseLanguage(""), "ja");
    EXPECT_EQ(texts.ChooseLanguage("en"), "en") << "a chosen language wins over the system's";
    ::setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(texts.ChooseLanguage(""), "en") << "a language the game does not speak falls back to English";
    if (saved) ::setenv("LANG", keep.c_str(), 1);
    else ::unsetenv("LANG");
}

TEST(LocalizedText, LabelsFollowTheLanguageAndAnUnknownKeyStopsTheSceneLoading) {
    // This instance is shared by the whole process, so the language is noted here and put back
    // once the labels are checked.
    Localization& texts = Localization::Get();
    const std::string before = texts.language();
    test::TestWorld w;
    // The Text component starts without a text of its own, so what the label shows has to come
    // from LocalizedText.
    w.LoadText(R"({"objects": [{"name": "Label", "components": {
        "Text": {}, "LocalizedText": {"key": "pause.title"}}}]})");
    texts.SetLanguage("en");
    w.Step();
    EXPECT_EQ(w.Get<engine::Text>("/Label")->text, "Paused");
    texts.SetLanguage("ja");
    w.engine().SetPaused(true);  // labels follow also while the game is paused
    w.Step();
    EXPECT_EQ(w.Get<engine::Text>("/Label")->text, "ポーズ中");
    texts.SetLanguage(before);
    // The check runs on every scene the engine loads.
    test::ScratchDir assets;
    fs::create_directories(assets.path() / "scenes");
    Write(assets.path() / "scenes" / "Bad.json", R"({"objects": [{"name": "Label", "components": {
        "Text": {}, "LocalizedText": {"key": "pause.nothing"}}}]})");
    // Scene names are now looked up in the scratch folder, so "Bad" resolves to the
    // scenes/Bad.json written above.
    w.engine().assetDir = assets.path();
    try {
        w.engine().LoadSceneNow("Bad");
        ADD_FAILURE() << "loaded";
    } catch (const engine::SceneLoadError& e) {
        // The message has to give the component, the object's path and the key, enough to find the
        // mistake in a scene file.
        EXPECT_NE(std::string(e.what()).find("LocalizedText on '/Label': no text 'pause.nothing'"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace pourpaw
