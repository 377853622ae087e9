// The document description the host opens: one map "Слои" whose layers are
// the sample's layers, grouped by their group paths, in the given order.
#pragma once

#include "layer.h"

#include <string>
#include <vector>

namespace ko_sample {

// The JSON text of the description (UTF-8, two-space indents, a final line
// end). Paths are relative to the folder of the description file.
std::string document_description(const std::vector<Layer>& layers);

} // namespace ko_sample
