// The user scripts the README and `ko_host click --help` show are played as
// written on the sample document, each on a copy of its own, and build the
// cross-section; a step quoted on its own in the README is one of theirs.
// So the examples cannot drift from the dialog. The script for the README's
// own minimal document is played on that document (own_document_test).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ansi_path.h"
#include "support/command.h"
#include "support/documentation.h"
#include "support/files.h"

namespace {

using json = nlohmann::json;

const char* const step_kinds[] = {"tab",     "click",  "pick", "check",
                                  "uncheck", "select", "file", "folder"};

bool is_step(const json& value) {
    if (!value.is_object())
        return false;
    for (const char* kind : step_kinds)
        if (value.contains(kind))
            return true;
    return false;
}

bool is_script(const json& value) {
    if (!value.is_array() || value.empty())
        return false;
    for (const json& step : value)
        if (!is_step(step))
            return false;
    return true;
}

json parsed(const std::string& text) {
    return json::parse(text, nullptr, false);
}

// A script for the README's own minimal document (my_map.json), which
// picks its section layer "Section": played there, by the profile tests of
// a user's own document, not on the sample.
bool for_own_document(const json& script) {
    return std::any_of(script.begin(), script.end(),
                       [](const json& step) { return step.value("pick", "") == "Section"; });
}

// The README's code blocks that are user scripts.
std::vector<json> readme_scripts(const std::string& readme) {
    std::vector<json> scripts;
    for (const std::string& block : ko_test::code_blocks(readme))
        if (json script = parsed(block); is_script(script))
            scripts.push_back(script);
    return scripts;
}

// The README's steps quoted in running text, between backticks.
std::vector<json> readme_steps(const std::string& readme) {
    std::vector<json> steps;
    const std::regex quoted("`(\\{[^`]*\\})`");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), quoted);
         it != std::sregex_iterator(); ++it) {
        std::string text = (*it)[1];
        std::replace(text.begin(), text.end(), '\n', ' ');
        if (json step = parsed(text); is_step(step))
            steps.push_back(step);
    }
    return steps;
}

class documented_examples : public ::testing::Test {
protected:
    // ko_host in the folder with the arguments, errors included, with a
    // registry in which the library is registered.
    std::string host(const std::string& in, const std::string& args, int& status) const {
        return ko_test::run("cd '" + in + "' && KO_REGISTRY_FILE='" + folder.path("/registry.reg") +
                                "' KO_SHORT_PATH_DIR='" + folder.path("/short") + "' '" +
                                KO_HOST_EXE + "' " + args + " 2>&1",
                            &status);
    }

    // Plays the script on a fresh copy of the sample; the click must build.
    void play(const json& script, const std::string& source) {
        const std::string copy = folder.path("/sample" + std::to_string(++played));
        std::filesystem::copy(KO_SAMPLE_DIR, copy, std::filesystem::copy_options::recursive);
        std::ofstream(copy + ".json") << script.dump(2);
        int status = -1;
        const std::string out =
            host(copy, "click --document document.json --script '" + copy + ".json'", status);
        EXPECT_EQ(0, status) << source << ":\n" << script.dump(2) << "\n" << out;
        EXPECT_NE(std::string::npos, out.find(u8"[Сообщение] Разрез построен!")) << source << ":\n"
                                                                                 << out;
    }

    ko_test::temp_folder folder;
    int played = 0;
};

TEST_F(documented_examples, ReadmeAndHelpScriptsPlayOnTheSample) {
    int status = -1;
    const std::string registered =
        host(folder.path(), "register '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'", status);
    ASSERT_EQ(0, status) << registered;

    const std::string readme = ko_test::read_file(KO_SOURCE_DIR "/README.md");
    const std::vector<json> scripts = readme_scripts(readme);
    ASSERT_FALSE(scripts.empty()) << "the README shows no user script";
    for (const json& script : scripts)
        if (!for_own_document(script))
            play(script, "the README");
    for (const json& step : readme_steps(readme))
        EXPECT_TRUE(std::any_of(
            scripts.begin(), scripts.end(),
            [&](const json& s) { return std::find(s.begin(), s.end(), step) != s.end(); }))
            << "the README quotes a step that no script of it plays: " << step.dump();

    // The help's example: the text after "e.g." up to the end of the help.
    const std::string help = host(folder.path(), "click --help", status);
    const size_t example = help.find("e.g.");
    ASSERT_NE(std::string::npos, example) << help;
    const size_t list = help.find('[', example);
    ASSERT_NE(std::string::npos, list) << help;
    const json script = parsed(help.substr(list));
    ASSERT_TRUE(is_script(script)) << help;
    play(script, "ko_host click --help");
}

} // namespace
