/*
 * Builds every layer of the sample in memory. It then writes each layer as a shapefile set into
 * its own folder under root, and the JSON description of all of them into root. The summary counts
 * the layers and the relief's isolines and vertices.
 */
#include "sample_document.h"

#include "description.h"
#include "geology.h"
#include "section_lines.h"
#include "shape_writer.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace ko_sample {

const char* const description_file = "document.json";

namespace {

void make_folder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // The error code is set aside, so a folder that already exists passes. Only a path that is
    // still not a folder afterwards is refused.
    if (!std::filesystem::is_directory(path))
        throw std::runtime_error("cannot create the folder " + path);
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

} // namespace

Sample_summary write_sample(const std::string& root, const Sample_options& options) {
    Sample_summary summary;
    std::vector<Layer> layers;
    layers.push_back(section_layer());
    layers.push_back(relief_layer(options.relief_vertices, &summary.relief_plan));
    // Read while the relief is still layers.back(), before the other layers are pushed after it.
    summary.relief_isolines = layers.back().features.size();
    summary.relief_vertices = layers.back().vertex_count();
    layers.push_back(gravity_layer());
    layers.push_back(magnetic_layer());
    for (Layer& layer : geology_layers(options.crossing_layers))
        layers.push_back(std::move(layer));

    make_folder(root);
    for (const Layer& layer : layers) {
        make_folder(root + "/" + layer.folder);
        write_shapefile(root, layer);
    }
    write_text(root + "/" + description_file, document_description(layers));
    summary.layers = layers.size();
    return summary;
}

} // namespace ko_sample
