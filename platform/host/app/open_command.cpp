// ko_host open <document.json> [--save <out.json>]
#include <iostream>

#include "app_support.h"
#include "ko_host_standin.h"

namespace ko_host_app {

// Parses the arguments, opens the document, prints its outline and saves it when --save is given;
// returns 2 when a path is refused, 1 when the work fails, else 0.
int run_open(const arguments& args) {
    const command& self = command_named("open");
    std::string document, saved;
    bool save_given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--save") {
            // An empty or a second name would silently mean no save or
            // another one, as for the other commands.
            if (i + 1 >= args.size() || args[i + 1].empty())
                return usage_error(self, "--save needs a file name");
            if (save_given)
                return usage_error(self, "--save is given twice");
            save_given = true;
            saved = args[++i];
        } else if (document.empty() && args[i].rfind("--", 0) != 0) {
            document = args[i];
        } else {
            // A second document or any other option ends here: in `open a.json b.json` the second
            // name, b.json, is refused.
            return usage_error(self, "unexpected argument " + args[i]);
        }
    }
    if (document.empty())
        return usage_error(self, "no document given");
    // Both paths are checked before the document is opened, so a refused save path stops the run
    // before any work is done.
    try {
        refuse_control_characters(document);
        if (save_given)
            check_save_path(saved);
    } catch (const path_error& e) {
        std::cerr << "ko_host open: " << e.what() << "\n";
        return 2;
    }
    try {
        auto application = ko_host::open_document(document);
        std::cout << ko_host::document_outline(application);
        if (save_given)
            save_unless_interrupted(application, saved);
    } catch (const std::exception& e) {
        std::cerr << "ko_host open: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace ko_host_app
