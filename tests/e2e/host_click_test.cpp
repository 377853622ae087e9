// The host application's register, unregister and click commands, each run
// as a process of its own with a private registry.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/ansi_path.h"
#include "support/command.h"
#include "support/files.h"

namespace {

class host_commands : public ::testing::Test {
protected:
    // Copies the sample tree into folder/sample before each test. The tests write their scripts
    // there and compare its file listing, so the sample directory itself is never written to.
    void SetUp() override {
        std::filesystem::copy(KO_SAMPLE_DIR, folder.path("/sample"),
                              std::filesystem::copy_options::recursive);
    }

    // ko_host with the arguments in the sample folder, errors included.
    std::string host(const std::string& args, int& status) const {
        // Builds one shell command. It first changes into the sample copy, so relative paths in
        // args resolve there. timeout 60 stops a dialog that never closes. env points
        // KO_REGISTRY_FILE and KO_SHORT_PATH_DIR into the fixture's folder. 2>&1 merges standard
        // error into the output, so a message is found whichever stream carries it. args is pasted
        // in unquoted, so the shell expands "$(printf ...)" inside it; that is how control bytes
        // reach the host.
        return ko_test::run("cd '" + folder.path("/sample") +
                                "' && timeout 60 env KO_REGISTRY_FILE='" +
                                folder.path("/registry.reg") + "' KO_SHORT_PATH_DIR='" +
                                folder.path("/short") + "' '" + KO_HOST_EXE + "' " + args + " 2>&1",
                            &status);
    }
    // Writes text byte for byte (binary mode) into the sample copy and replaces any file of that
    // name. The tests use it for scripts and for altered documents.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(folder.path("/sample/" + name), std::ios::binary) << text;
    }
    // Takes a name relative to the sample copy. The click tests use it to check that a refused run
    // left no output behind.
    bool exists(const std::string& name) const {
        return std::filesystem::exists(folder.path("/sample/" + name));
    }

    // gtest builds a new fixture for each test. All paths the host sees, namely the sample copy,
    // registry.reg and the short-path folder, hang off this member.
    ko_test::temp_folder folder;
};

// Plain substring test; an empty part matches any text.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(host_commands, RegisterAndUnregisterWithClearFailures) {
    // Starts at -1 so that a run which never sets the status cannot pass a check for 0, 1 or 2.
    int status = -1;
    // The library path is passed in the form ansi_path_to gives. The success message echoes that
    // same form, so the expected text is built with the same call.
    std::string out = host("register '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'", status);
    EXPECT_EQ(0, status) << out;
    EXPECT_TRUE(contains(out, ko_test::ansi_path_to(KO_VYT_SELVOR) +
                                  " registered in the registry file " +
                                  folder.path("/registry.reg") + "\n"))
        << out;
    // A successful registration shows up as the command class's name in the private registry file.
    EXPECT_TRUE(contains(ko_test::read_file(folder.path("/registry.reg")),
                         "vyt_selvor.ko_selvor_command_impl"));
    // Once unregistered, a library is not registered: the registry file
    // stays as it was.
    const std::string registry = folder.path("/registry.reg");
    // The same unregister runs twice. The first run removes the entry. The second finds none and
    // says the file is left as it was. Both exit with 0, so unregistering again is not an error.
    for (const std::string& told :
         {" unregistered from the registry file " + registry + "\n",
          " is not registered in the registry file " + registry + ", which is left as it was\n"}) {
        out = host("unregister '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'", status);
        EXPECT_EQ(0, status) << out;
        EXPECT_TRUE(contains(out, ko_test::ansi_path_to(KO_VYT_SELVOR) + told)) << out;
    }
    EXPECT_FALSE(contains(ko_test::read_file(folder.path("/registry.reg")),
                          "vyt_selvor.ko_selvor_command_impl"));

    // The folder name holds characters outside code page 1251, and an empty .so sits in it.
    // Registering it must fail on converting the path, and the expected status 2 puts that refusal
    // among the argument checks, ahead of any load.
    std::filesystem::create_directories(folder.path("/sample/出力"));
    write("出力/vyt_selvor.so", "");
    // In these cases status 2 marks a bad argument: a missing library, extra arguments, a control
    // character, or a path the code page cannot hold. Status 1 marks a file that is there but
    // unusable, or missing.
    struct refusal {
        std::string args;
        int status;
        std::string message;
    };
    for (const refusal& r :
         {refusal{"register", 2, "no library given"},
          refusal{"unregister ''", 2, "no library given"},
          refusal{"register area1", 1, "area1 is not a regular file"},
          refusal{"register 出力/vyt_selvor.so", 2,
                  "the ANSI code page 1251 cannot hold " +
                      folder.path("/sample/出力/vyt_selvor.so")},
          // Refused as every command refuses a path with a control character.
          refusal{"register \"$(printf 'vyt\\nselvor.so')\"", 2,
                  R"(the path "vyt\u000Aselvor.so" has the control character \u000A at byte 4)"},
          refusal{"unregister \"$(printf 'vyt\\033selvor.so')\"", 2,
                  R"(the path "vyt\u001Bselvor.so" has the control character \u001B at byte 4)"},
          // A C1 control (U+009B, the terminal's CSI) as a C0 one.
          refusal{"register \"$(printf 'vyt\\302\\233selvor.so')\"", 2,
                  R"(the path "vyt\u009Bselvor.so" has the control character \u009B at byte 4)"},
          refusal{"register a.so b.so", 2, "expected one library"},
          refusal{"register no_such.so", 1, "no_such.so does not exist"},
          refusal{"unregister document.json", 1, "cannot be loaded"},
          refusal{"register '" + ko_test::ansi_path_to(KO_HOST_LIBRARY) + "'", 1,
                  "is no COM server: it has no DllRegisterServer"}}) {
        // Each case runs the host as a fresh process. The message is matched as a substring of the
        // merged output.
        out = host(r.args, status);
        EXPECT_EQ(r.status, status) << r.args << "\n" << out;
        EXPECT_TRUE(contains(out, r.message)) << r.args << "\n" << out;
    }
    // A registry that cannot be written is named.
    out = ko_test::run("KO_REGISTRY_FILE='" + folder.path("/sample") + "' KO_SHORT_PATH_DIR='" +
                           folder.path("/short") + "' '" + KO_HOST_EXE + "' register '" +
                           ko_test::ansi_path_to(KO_VYT_SELVOR) + "' 2>&1",
                       &status);
    // KO_REGISTRY_FILE names a directory here, so the write fails with status 1. The message gives
    // the code in parentheses and the reason. This run has neither the cd nor the timeout of
    // host().
    EXPECT_EQ(1, status) << out;
    EXPECT_TRUE(contains(out, "failed (0x800703F1): the registry file " + folder.path("/sample") +
                                  " is no regular file"))
        << out;
}

TEST_F(host_commands, ClickRefusesWhatItCannotDoAndSavesNothing) {
    int status = -1;
    // Before anything is registered, the click fails with status 1. The message names the tool
    // bar's class and the registry file it looked in.
    std::string out = host("click --document document.json --save saved.json", status);
    EXPECT_EQ(1, status) << out;
    EXPECT_TRUE(contains(out, "vyt_selvor.ko_selvor_tool_bar is not registered in " +
                                  folder.path("/registry.reg")))
        << out;

    // The ASSERT stops the test if registration failed, because every later case would otherwise
    // fail on the missing class instead of its own fault.
    host("register '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'", status);
    ASSERT_EQ(0, status);
    // Each script breaks exactly one rule of the script format, so each expected message can name
    // a single fault.
    write("not_json.json", "[{");
    write("unknown.json", R"([{"click": "Применить"}, {"drag": "x"}])");
    write("two.json", R"([{"click": "a", "tab": "b"}])");
    write("no_list.json", R"({"click": "Применить"})");
    write("no_object.json", R"([{"tab": "Рельеф"}, "Применить"])");
    // A JSON object with the key "click" twice. The reader must see the repeat rather than keep
    // one of the values.
    write("repeated.json", R"([{"tab": "Рельеф"}, {"click": "Нет", "click": "Применить"}])");
    // Well-formed, but it names a tab the dialog lacks, so it can only fail while playing (status
    // 1).
    write("impossible.json", R"([{"tab": "Нет такой вкладки"}])");
    write("wrong_in.json",
          R"([{"tab": "Рельеф"}, {"pick": "1 : 100 000", "in": "Горизонтальная"}])");
    // An empty string as a path is refused while the script is read, before the dialog opens.
    write("no_path.json", R"([{"tab": "Рельеф"}, {"file": "", "in": "Файл с линией рельефа"}])");
    write("foreign.json", R"([{"tab": "Рельеф"}, {"file": "出力/r", "in": "Файл с линией рельефа"},
                              {"click": "Применить"}])");
    // Texts the code page cannot hold: each would become "??", and so match
    // a layer "日本".
    std::string document = ko_test::read_file(folder.path("/sample/document.json"));
    // The ASSERT makes sure the sample still holds this name, so find cannot return npos and
    // replace is never handed an invalid position.
    const std::string faults = R"("name": "Разломы")";
    ASSERT_NE(std::string::npos, document.find(faults));
    write("foreign_layer.json",
          document.replace(document.find(faults), faults.size(), R"("name": "日本")"));
    write("foreign_check.json", R"([{"tab": "Засечки линий"},
                                    {"check": "出力", "in": "Список слоёв"},
                                    {"click": "Применить"}])");
    // Here only the caption in "in" is foreign. It is still refused while reading (status 2),
    // before any form is looked at.
    write("foreign_in.json", R"([{"tab": "Рельеф"}, {"pick": "gravl", "in": "出力"}])");
    write("foreign_tab.json", R"([{"tab": "日本"}])");
    // A NUL, which the file system would take for the end of the name and
    // a comparison of C strings for the end of the text.
    write("nul_path.json", R"([{"tab": "Рельеф"},
                               {"file": "out/a\u0000b/r.shp", "in": "Файл с линией рельефа"},
                               {"click": "Применить"}])");
    write("nul_caption.json", R"([{"click": "Применить\u0000"}])");
    // A tab character inside a folder path; paths in steps go through the same control-character
    // check as path options.
    write("tab_folder.json", R"([{"folder": "o\tut", "in": "Папка разреза"}])");
    write("c1_file.json", R"([{"tab": "Рельеф"},
                              {"file": "out/r\u009b31m.shp", "in": "Файл с линией рельефа"}])");
    write("c1_folder.json", R"([{"folder": "o\u0085ut", "in": "Папка разреза"}])");
    // "in" on a tab step is refused while reading, even though the caption exists in the dialog.
    write("tab_in.json", R"([{"tab": "Рельеф", "in": "Изолинии рельефа"}])");
    // An empty "in" is refused while reading; it does not fall back to searching the whole form.
    write("empty_in.json", R"([{"click": "Применить", "in": ""}])");
    // Steps on a caption that labels no control of their kind: each would
    // act on another control of the tab ("Папка разреза" labels the section
    // folder, not the section layer's list above it).
    const struct {
        const char* name;
        const char* script;
    } wrong_kind[] = {
        {"pick_folder.json", R"([{"pick": "Не выбран", "in": "Папка разреза"}])"},
        {"file_folder.json", R"([{"file": "out/r.shp", "in": "Папка разреза"}])"},
        {"folder_file.json",
         R"([{"tab": "Рельеф"}, {"folder": "area1", "in": "Файл с линией рельефа"}])"},
        {"check_scale.json", R"([{"tab": "Рельеф"}, {"check": "1 : 1", "in": "Масштаб"}])"},
        {"select_field.json",
         R"([{"tab": "Рельеф"}, {"select": "ABS", "in": "Поле значений изолиний"}])"},
        {"apply_layer.json",
         R"([{"tab": "Рельеф"}, {"click": "Применить", "in": "Слой изолиний"}])"},
    };
    // Writes all the wrong-kind scripts before the file listing is taken, so they are part of the
    // baseline.
    for (const auto& w : wrong_kind)
        write(w.name, w.script);
    // The message for this script lists the reachable buttons in the dialog's own captions, which
    // gives the user the right name to use.
    write("apply_english.json", R"([{"click": "Apply"}])");
    // A frame's caption labels the lists it holds: the relief's layer list
    // comes first.
    write("frame.json", R"([{"tab": "Рельеф"}, {"pick": "Не выбран", "in": "Изолинии рельефа"},
                            {"click": "Применить"}])");
    // Steps that come after the dialog has closed.
    write("after_close.json", R"([{"click": "Закрыть"}, {"click": "Применить"}])");
    // A long script is read in one pass: read again at every step, as it
    // once was, it took minutes under the sanitizers.
    std::string many = "[";
    // The loop writes 39999 tab steps. The final object makes step 40000, and its repeated "click"
    // key must be reported as step 40000 with status 2. The whole script is therefore read and
    // checked before any step is played.
    for (int i = 1; i < 40000; ++i)
        many += "{\"tab\": \"Рельеф\"},\n";
    write("many.json", many + R"({"click": "Нет", "click": "Применить"}])");
    // Scripts that would hold the reader or take all its memory or stack.
    ASSERT_EQ(0, ::mkfifo(folder.path("/sample/fifo.json").c_str(), 0644));
    // A directory that carries a script's name.
    std::filesystem::create_directories(folder.path("/sample/folder.json"));
    // 1u << 20 spaces plus the two brackets make 1048578 bytes, two over the 1048576-byte limit
    // the expected message names.
    write("big.json", "[" + std::string(1u << 20, ' ') + "]");
    // 400000 opening brackets followed by 400000 closing ones form the value of "click". The
    // expected message reports it as a value that is not a text at step 1, with status 2.
    write("deep.json",
          R"([{"click": )" + std::string(400000, '[') + std::string(400000, ']') + "}]");
    struct refusal {
        std::string args;
        int status;
        std::string message;
    };
    // Names a save dialog never returns, refused as the script is read: a
    // folder (a separator or a drive at the end, "." or ".."), or an
    // extension alone, spaces at the ends trimmed as the file panel trims.
    std::vector<refusal> nameless;
    // Each pair holds a path and the tail of its reason. The loop turns each pair into a script
    // whose second step is that file step, and into the refusal the host must give for it.
    for (const auto& [file, why] : {std::pair{"out/", ": it names a folder"},
                                    {R"(out\)", ": it names a folder"},
                                    {".", ": it names a folder"},
                                    {"out/..", ": it names a folder"},
                                    {"c:", ": it names a folder"},
                                    {"out/.shp", ", only an extension"},
                                    {" out/.shp ", ", only an extension"}}) {
        // nameless.size() is read before push_back, so the scripts are named nameless0.json
        // through nameless6.json in the order of the pairs.
        const std::string name = "nameless" + std::to_string(nameless.size()) + ".json";
        std::string in_json;
        // A backslash is doubled so that the JSON string decodes to the path as written: "out\\"
        // in the script becomes out\. The other characters in these paths need no escaping.
        for (const char c : std::string(file))
            in_json += c == '\\' ? std::string("\\\\") : std::string(1, c);
        write(name, R"([{"tab": "Рельеф"}, {"file": ")" + in_json +
                        R"(", "in": "Файл с линией рельефа"}, {"click": "Применить"}])");
        // The expected message quotes the path exactly as given, so " out/.shp " keeps its spaces
        // even though trimming decides the refusal.
        nameless.push_back(
            {"click --document document.json --script " + name + " --save saved.json", 2,
             name + ": step 2: the path \"" + file + "\" has no file name" + why});
    }
    // The listing is taken after every script has been written and before any refused command
    // runs. Each refusal must leave it unchanged.
    const std::vector<std::string> files = ko_test::files_under(folder.path("/sample"));
    // Status 2 cases are caught from the options or the script alone. Status 1 cases are found
    // only while the steps are played against the dialog's forms.
    std::vector<refusal> refusals = {
        refusal{"click", 2, "--document is needed"},
        refusal{"click --document document.json --script '' --save saved.json", 2,
                "--script needs a value"},
        refusal{"click --document document.json --save ''", 2, "--save needs a value"},
        refusal{"click --document document.json --save saved.json --save other.json", 2,
                "--save is given twice"},
        refusal{"click --document document.json --save", 2, "--save needs a value"},
        refusal{"click --document document.json --save document.json", 2,
                "the input is never replaced"},
        refusal{"click --document document.json --save area1/shape/sectl.shp", 2,
                "sectl.shp: exists and is not a document description"},
        // Control characters in the paths of the options, refused with the
        // words of every command: a newline would make a file no listing
        // shows as it is.
        refusal{
            "click --document document.json --save \"$(printf 'sa\\nved.json')\"", 2,
            R"(--save: the path "sa\u000Aved.json" has the control character \u000A at byte 3)"},
        refusal{"click --document \"$(printf 'doc\\tument.json')\"", 2,
                R"(--document: the path "doc\u0009ument.json" has the control character)"},
        refusal{"click --document document.json --script \"$(printf 'a\\033.json')\"", 2,
                R"(--script: the path "a\u001B.json" has the control character \u001B at byte 2)"},
        refusal{"click --document document.json --save \"$(printf 'saved\\177.json')\"", 2,
                R"(--save: the path "saved\u007F.json" has the control character \u007F)"},
        // C1 controls as C0 ones: U+009B is the terminal's CSI.
        refusal{"click --document \"$(printf 'doc\\302\\23331m.json')\"", 2,
                R"(--document: the path "doc\u009B31m.json" has the control character )"
                R"(\u009B at byte 4)"},
        refusal{"click --document document.json --script \"$(printf 'a\\302\\205.json')\"", 2,
                R"(--script: the path "a\u0085.json" has the control character \u0085 at byte 2)"},
        refusal{"click --document document.json --save \"$(printf 'saved\\302\\237.json')\"", 2,
                R"(--save: the path "saved\u009F.json" has the control character \u009F)"},
        refusal{"click --document document.json --script c1_file.json --save saved.json", 2,
                R"(c1_file.json: step 2: the path "out/r\u009B31m.shp" has the control )"
                R"(character \u009B at byte 6)"},
        refusal{"click --document document.json --script c1_folder.json --save saved.json", 2,
                R"(c1_folder.json: step 1: the path "o\u0085ut" has the control character )"
                R"(\u0085 at byte 2)"},
        refusal{"click --document document.json --script not_json.json --save saved.json", 2,
                "not_json.json: no JSON"},
        refusal{"click --document document.json --script unknown.json --save saved.json", 2,
                "unknown.json: step 2: no action \"drag\""},
        refusal{"click --document document.json --script two.json --save saved.json", 2,
                "two.json: step 1: one action a step"},
        refusal{"click --document document.json --script no_list.json --save saved.json", 2,
                "no_list.json: a script is a list of steps"},
        refusal{"click --document document.json --script no_object.json --save saved.json", 2,
                "no_object.json: step 2: a step is an object"},
        refusal{"click --document document.json --script repeated.json --save saved.json", 2,
                "repeated.json: step 2: \"click\" is given twice"},
        refusal{"click --document document.json --script impossible.json --save saved.json", 1,
                u8"step 1 {\"tab\":\"Нет такой вкладки\"}: no tab"},
        // A caption guessed wrong: the message lists those of the tab shown
        // that label a control of the step's kind.
        refusal{"click --document document.json --script wrong_in.json --save saved.json", 1,
                R"(no drop-down list is labelled "Горизонтальная" on the form shown; )"
                R"(the captions that label one: "Изолинии рельефа", "Слой изолиний", )"
                R"("Поле значений изолиний", "Масштаб", "Горизонтальный", "Вертикальный")"},
        refusal{"click --document document.json --script pick_folder.json --save saved.json", 1,
                R"(no drop-down list is labelled "Папка разреза" on the form shown; the )"
                R"(captions that label one: "Линия разреза", "Слой линии разреза", )"
                R"("Объект линии разреза")"},
        refusal{"click --document document.json --script file_folder.json --save saved.json", 1,
                R"(no "..." button of a file is labelled "Папка разреза" on the form shown; )"
                R"(the captions that label one: none)"},
        refusal{"click --document document.json --script folder_file.json --save saved.json", 1,
                R"(no "..." button of a folder is labelled "Файл с линией рельефа" on the form )"
                R"(shown; the captions that label one: none)"},
        refusal{"click --document document.json --script check_scale.json --save saved.json", 1,
                R"(no check list is labelled "Масштаб" on the form shown)"},
        refusal{"click --document document.json --script select_field.json --save saved.json", 1,
                R"(no list is labelled "Поле значений изолиний" on the form shown)"},
        refusal{"click --document document.json --script apply_layer.json --save saved.json", 1,
                R"(no button is labelled "Слой изолиний" on the form shown; )"
                R"(the captions that label one: "Файл с линией рельефа")"},
        refusal{"click --document document.json --script apply_english.json --save saved.json", 1,
                R"(no button "Apply" that a user can reach; the buttons that a user can )"
                R"(reach: "Закрыть", "Применить", "Подсветить", "Сфокусировать", "...")"},
        // A dialog left open says on standard error what its last boxes said.
        refusal{"click --document document.json --script frame.json --save saved.json", 1,
                "ko_host click: the dialog is still open after the last step; step 3 "
                R"(showed: [Ошибка!] Не задан слой изолиний рельефа. )"
                R"([Ошибка!] Ошибка при задании параметров.)"},
        refusal{"click --document document.json --script tab_in.json --save saved.json", 2,
                R"(tab_in.json: step 1: a tab is named by its own caption, not "in" one)"},
        refusal{"click --document document.json --script empty_in.json --save saved.json", 2,
                R"(empty_in.json: step 1: "in" takes a caption)"},
        refusal{"click --document document.json --script no_path.json --save saved.json", 2,
                "no_path.json: step 2: \"file\" takes a path"},
        refusal{"click --document document.json --script foreign.json --save saved.json", 2,
                R"(foreign.json: step 2: the ANSI code page 1251 cannot hold "出力/r")"},
        refusal{"click --document foreign_layer.json --script foreign_check.json --save saved.json",
                2, R"(foreign_check.json: step 2: the ANSI code page 1251 cannot hold "出力")"},
        refusal{"click --document document.json --script foreign_in.json --save saved.json", 2,
                R"(foreign_in.json: step 2: the ANSI code page 1251 cannot hold "出力")"},
        refusal{"click --document document.json --script foreign_tab.json --save saved.json", 2,
                R"(foreign_tab.json: step 1: the ANSI code page 1251 cannot hold "日本")"},
        // A path of a step is refused as a path option is, before the
        // dialog opens.
        refusal{"click --document document.json --script nul_path.json --save saved.json", 2,
                R"(nul_path.json: step 2: )"
                R"(the path "out/a\u0000b/r.shp" has the control character \u0000 at byte 6)"},
        refusal{"click --document document.json --script tab_folder.json --save saved.json", 2,
                R"(tab_folder.json: step 1: the path "o\u0009ut" has the control character)"},
        refusal{"click --document document.json --script nul_caption.json --save saved.json", 1,
                R"(step 1 {"click":"Применить\u0000"}: no button "Применить\u0000")"},
        refusal{"click --document document.json --script after_close.json --save saved.json", 1,
                R"(step 2 {"click":"Применить"}: the dialog closed at step 1; )"
                "no form is open to play it on"},
        refusal{"click --document document.json --script many.json --save saved.json", 2,
                R"(many.json: step 40000: "click" is given twice)"},
        refusal{"click --document document.json --script fifo.json --save saved.json", 2,
                "fifo.json is not a regular file"},
        refusal{"click --document document.json --script folder.json --save saved.json", 2,
                "folder.json is not a regular file"},
        refusal{"click --document document.json --script /dev/zero --save saved.json", 2,
                "/dev/zero is not a regular file"},
        refusal{"click --document document.json --script big.json --save saved.json", 2,
                "big.json is larger than 1048576 bytes"},
        refusal{"click --document document.json --script deep.json --save saved.json", 2,
                "deep.json: step 1: \"click\" takes a text"}};
    // The nameless cases run after the fixed ones and are held to the same checks.
    refusals.insert(refusals.end(), nameless.begin(), nameless.end());
    // The checks run after every case rather than once at the end, so any file a refusal leaves
    // behind is tied to the case that made it.
    for (const refusal& r : refusals) {
        out = host(r.args, status);
        EXPECT_EQ(r.status, status) << r.args << "\n" << out;
        EXPECT_TRUE(contains(out, r.message)) << r.args << "\n" << out;
        EXPECT_FALSE(exists("saved.json")) << r.args;
        // These are names that output from a click would take in the sample copy; "out" is the
        // folder the scripts' paths point into.
        EXPECT_FALSE(exists("geols1")) << r.args;
        EXPECT_FALSE(exists("out")) << r.args;
        // Comparing whole listings also catches files under other names, such as a partial save.
        EXPECT_EQ(files, ko_test::files_under(folder.path("/sample"))) << r.args;
    }
}

// A layer named with a letter the code page 1251 lacks, as magnetic data
// often are ("Магнитка ΔT"), is listed as the host converts its name: with
// '?' in the letter's place. A text of a step naming it as written, or a
// caption so written, is refused with the form the dialog shows, which a
// step names to play; a path is refused as a path, with no form shown.
TEST_F(host_commands, ATextTheCodePageLacksIsRefusedWithTheFormTheDialogShows) {
    int status = -1;
    // Registration is asserted first, because every case below needs the command class in the
    // registry.
    host("register '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'", status);
    ASSERT_EQ(0, status);
    // A copy of the document in which the magnetic layer's name holds Δ, a letter code page 1251
    // lacks.
    std::string document = ko_test::read_file(folder.path("/sample/document.json"));
    const std::string magnetic = R"("name": "Магнитометрия")";
    ASSERT_NE(std::string::npos, document.find(magnetic));
    write("delta.json",
          document.replace(document.find(magnetic), magnetic.size(), R"("name": "Магнитка ΔT")"));
    // The first three cases are refused with status 2 while reading. The fourth names the layer in
    // the form the dialog shows, "Магнитка ?T", and runs through to status 0.
    const struct {
        const char* step;
        int status;
        const char* message;
    } cases[] = {
        {R"({"pick": "Магнитка ΔT", "in": "Слой изолиний"})", 2,
         R"(step 2: the ANSI code page 1251 cannot hold "Магнитка ΔT"; )"
         R"(the dialog shows it as "Магнитка ?T")"
         "\n"},
        {R"({"pick": "Не выбран", "in": "Слой ΔT"})", 2,
         R"(step 2: the ANSI code page 1251 cannot hold "Слой ΔT"; )"
         R"(the dialog shows it as "Слой ?T")"
         "\n"},
        {R"({"file": "out/ΔT.shp", "in": "Файл с графиком магнитки"})", 2,
         R"(step 2: the ANSI code page 1251 cannot hold "out/ΔT.shp")"
         "\n"},
        {R"({"pick": "Магнитка ?T", "in": "Слой изолиний"})", 0,
         "every object of the click released\n"},
    };
    // Each case overwrites delta_steps.json, so the step under test is always step 2, between the
    // tab and the closing click. No --save is given.
    for (const auto& c : cases) {
        write("delta_steps.json",
              std::string(R"([{"tab": "Магнитка"}, )") + c.step + R"(, {"click": "Закрыть"}])");
        const std::string out =
            host("click --document delta.json --script delta_steps.json", status);
        EXPECT_EQ(c.status, status) << c.step << "\n" << out;
        // The path case's expected text ends in "\n" right after the quote. It matches only if no
        // "; the dialog shows it as" follows, so a path is refused without a shown form.
        EXPECT_TRUE(contains(out, c.message)) << c.step << "\n" << out;
    }
}

TEST_F(host_commands, ClickHelpListsTheStepKinds) {
    int status = -1;
    // --help exits with 0, and its text is checked piece by piece.
    const std::string out = host("click --help", status);
    EXPECT_EQ(0, status) << out;
    // Each of the seven fragments must appear verbatim, including the note that "in" is allowed in
    // any step but tab.
    for (const char* kind :
         {R"({"tab": caption})", R"({"click": button})", R"({"pick": item of a drop-down list})",
          R"({"check" | "uncheck" | "select": item of a list})", R"({"file": path)",
          R"({"folder": existing folder)", R"("in": caption, in any step but tab)"})
        EXPECT_TRUE(contains(out, kind)) << kind << "\n" << out;
}

// A library whose dialog cannot be made: the form description is missing
// from its copy (its resource renamed), so the click fails with the
// command's error information.
TEST_F(host_commands, AFailedClickReportsTheCommandsErrorInformation) {
    // Read in one go: the library is megabytes.
    std::ifstream in(KO_VYT_SELVOR, std::ios::binary | std::ios::ate);
    // The stream was opened with ate, so tellg gives the file's size, and the string is sized to
    // hold the whole library.
    std::string module(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0).read(&module[0], static_cast<std::streamsize>(module.size()));
    // The length argument keeps the trailing NUL in name. The match must therefore end there and
    // cannot land inside a longer name that starts with the same letters.
    const std::string name("TKO_SELVOR_FORM\0", 16);
    const size_t at = module.find(name);
    ASSERT_NE(std::string::npos, at);
    // Offset 14 is the final 'M' of the name. Overwriting it with 'X' keeps the length, so nothing
    // else in the file moves.
    module[at + 14] = 'X';
    // The altered copy keeps the library's file name but lives in a folder of its own, apart from
    // the sample copy.
    const std::string copy = folder.path("/broken/vyt_selvor.so");
    std::filesystem::create_directories(folder.path("/broken"));
    std::ofstream(copy, std::ios::binary) << module;
    int status = -1;
    // Registration of the altered copy still succeeds with status 0. Only making the dialog fails,
    // later, inside the click.
    host("register '" + copy + "'", status);
    ASSERT_EQ(0, status);
    // The click fails with status 1. The message carries the OnClick code and the command class's
    // name, and no saved.json is left behind.
    const std::string out = host("click --document document.json --save saved.json", status);
    EXPECT_EQ(1, status) << out;
    EXPECT_TRUE(contains(out, "ICommand::OnClick failed (0x80020009): "
                              "vyt_selvor.ko_selvor_command_impl: "))
        << out;
    EXPECT_FALSE(exists("saved.json"));
}

} // namespace
