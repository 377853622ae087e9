/*
 * Splits the Markdown into lines and collects indented code blocks: a line indented by four spaces
 * opens a block only after a blank line, and further indented lines extend that block.
 */
#include "support/documentation.h"

#include <sstream>

namespace ko_test {

std::vector<std::string> code_blocks(const std::string& markdown) {
    std::vector<std::string> blocks;
    std::istringstream in(markdown);
    std::string line;
    bool after_blank = true; // the text's start counts as a blank line
    bool in_block = false;
    while (std::getline(in, line)) {
        const bool indented = line.compare(0, 4, "    ") == 0;
        if (indented && (in_block || after_blank)) {
            if (!in_block)
                blocks.emplace_back();
            else
                blocks.back() += '\n';
            blocks.back() += line.substr(4);
            in_block = true;
        } else {
            // A line that is not indented closes any open block, as does an indented line that
            // follows prose.
            in_block = false;
        }
        // A line holding only spaces counts as blank. A line of four spaces inside a block
        // therefore adds an empty line to it.
        after_blank = line.find_first_not_of(' ') == std::string::npos;
    }
    return blocks;
}

} // namespace ko_test
