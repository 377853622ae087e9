// The examples a document shows, so that tests can run them as written.
#pragma once

#include <string>
#include <vector>

namespace ko_test {

// The indented code blocks of a Markdown text: each run of lines indented by
// four spaces or more that follows a blank line (or the text's start), with
// those four spaces taken off, lines joined by '\n'.
std::vector<std::string> code_blocks(const std::string& markdown);

} // namespace ko_test
