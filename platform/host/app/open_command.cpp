// ko_host open <document.json> [--save <out.json>]
#include <iostream>

#include "commands.h"
#include "ko_host_standin.h"

namespace ko_host_app {

int run_open(const arguments& args) {
    const command& self = commands().front();
    std::string document, saved;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--save" && i + 1 < args.size())
            saved = args[++i];
        else if (args[i] == "--save")
            return usage_error(self, "--save needs a file name");
        else if (document.empty() && args[i].rfind("--", 0) != 0)
            document = args[i];
        else
            return usage_error(self, "unexpected argument " + args[i]);
    }
    if (document.empty())
        return usage_error(self, "no document given");
    try {
        auto application = ko_host::open_document(document);
        std::cout << ko_host::document_outline(application);
        if (!saved.empty())
            ko_host::save_document(application, saved);
    } catch (const ko_host::document_error& e) {
        std::cerr << "ko_host: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace ko_host_app
