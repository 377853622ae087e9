// Helpers of the writer tests: a temporary folder removed at the end, whole
// files read back as bytes, and numbers decoded from them.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/command.h"
#include "support/files.h"

using Temp_dir = ko_test::temp_folder;

// Whole files as raw bytes, compared element by element against expected images.
typedef std::vector<unsigned char> Bytes;

// Reads through ko_test::read_file and copies each char into an unsigned byte.
inline Bytes read_file(const std::string& path) {
    const std::string bytes = ko_test::read_file(path);
    return Bytes(bytes.begin(), bytes.end());
}

inline bool file_exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Decodes a big-endian signed 32-bit value starting at the given offset. at() throws
// std::out_of_range when fewer than 4 bytes remain.
inline int32_t be32(const Bytes& b, size_t at) {
    return int32_t(uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 |
                   uint32_t(b.at(at + 2)) << 8 | uint32_t(b.at(at + 3)));
}

// The same decoding in little-endian order: the byte at the offset is the least significant.
inline int32_t le32(const Bytes& b, size_t at) {
    return int32_t(uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
                   uint32_t(b.at(at + 3)) << 24);
}

// Unsigned 16-bit little-endian value, so it is never negative.
inline uint32_t le16(const Bytes& b, size_t at) {
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8;
}

// Builds the 64-bit pattern from the last byte down, so the byte at the offset ends up lowest,
// then copies those bits into a double.
inline double le64(const Bytes& b, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | b.at(at + size_t(i));
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

// Output of a command (standard output and errors), empty when it cannot run.
inline std::string run_command(const std::string& command) {
    // Appends 2>&1 so error output lands in the same returned text.
    return ko_test::run(command + " 2>&1");
}

// Expected file images, assembled independently of the writers.
struct Byte_builder {
    // Grows with every call; each method returns *this so the calls chain.
    Bytes bytes;

    // Most significant byte first: 0x01020304 appends 01 02 03 04.
    Byte_builder& be32(int32_t value) {
        for (int i = 3; i >= 0; --i)
            bytes.push_back(static_cast<unsigned char>(uint32_t(value) >> (8 * i)));
        return *this;
    }
    Byte_builder& le32(int32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(uint32_t(value) >> (8 * i)));
        return *this;
    }
    Byte_builder& le16(uint32_t value) {
        bytes.push_back(static_cast<unsigned char>(value));
        bytes.push_back(static_cast<unsigned char>(value >> 8));
        return *this;
    }
    // Copies the double's bytes in the host's byte order.
    Byte_builder& f64(double value) {
        unsigned char raw[8];
        std::memcpy(raw, &value, 8);
        bytes.insert(bytes.end(), raw, raw + 8);
        return *this;
    }
    // Appends value count times; the default is one byte.
    Byte_builder& byte(unsigned char value, size_t count = 1) {
        bytes.insert(bytes.end(), count, value);
        return *this;
    }
    Byte_builder& text(const std::string& value) {
        bytes.insert(bytes.end(), value.begin(), value.end());
        return *this;
    }
};
