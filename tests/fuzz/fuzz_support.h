// What the fuzz targets share: COM with the host's classes registered,
// message boxes that answer without a word, and a scratch folder of the
// process for the files a target writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ko_fuzz {

// Initialises COM and registers the host's classes; once per process.
void start_host();

// A folder of this process, made on first use and removed at its exit.
const std::string& scratch();

// Writes the bytes as the whole file; aborts when it cannot.
void write_file(const std::string& path, const uint8_t* data, size_t size);

// The whole file; empty when it cannot be read.
std::string read_file(const std::string& path);

// The address of an entry point of a server library, loaded as the host
// loads it (a library loaded before is taken again); ends the process when
// the library or the entry is missing.
void* library_entry(const char* library, const char* name);

// The same, as the entry's function type: through void*, as the platform's
// function pointers are cast.
template <class Function> Function library_entry(const char* library, const char* name) {
    return reinterpret_cast<Function>(library_entry(library, name));
}

// Ends the process with a message on standard error: a broken property is
// a finding like a crash.
[[noreturn]] void fail(const std::string& message);

} // namespace ko_fuzz
