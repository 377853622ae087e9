// A message sink that keeps every report, installed for the life of the
// object.
#pragma once

#include "core/message_table.h"

#include <string>
#include <vector>

class Recording_sink : public Tko_error_sink {
public:
    Recording_sink() { ko_error_sink = this; }
    ~Recording_sink() override { ko_error_sink = nullptr; }
    void report(const char* text) override { texts.push_back(text); }

    std::vector<std::string> texts;
};
