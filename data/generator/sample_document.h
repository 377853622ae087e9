// The whole sample document: its layers, their shapefiles under
// <root>/area1/shape and <root>/area1/geology, and <root>/document.json.
#pragma once

#include "isoline_layers.h"

#include <cstddef>
#include <string>

namespace ko_sample {

struct Sample_options {
    size_t relief_vertices = 0; // at least this many relief vertices
    int crossing_layers = 6;    // geological layers
};

struct Sample_summary {
    Relief_plan relief_plan;
    size_t relief_isolines = 0;
    size_t relief_vertices = 0;
    size_t layers = 0;
};

// Name of the description file in the root folder.
extern const char* const description_file;

// Writes the document under root (created when missing); files of the same
// names are replaced, other files are left alone. Throws std::runtime_error
// when a folder or file cannot be written.
Sample_summary write_sample(const std::string& root, const Sample_options& options);

} // namespace ko_sample
