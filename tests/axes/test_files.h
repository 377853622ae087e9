// Helpers of the writer tests: a temporary folder removed at the end, whole
// files read back as bytes, and numbers decoded from them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class Temp_dir {
public:
    Temp_dir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ko_axes_XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr)
            f_path = buffer.data();
    }
    ~Temp_dir() {
        std::error_code ignored;
        if (!f_path.empty())
            std::filesystem::remove_all(f_path, ignored);
    }
    std::string file(const std::string& name) const { return f_path + "/" + name; }
    const std::string& path() const { return f_path; }

private:
    std::string f_path;
};

typedef std::vector<unsigned char> Bytes;

inline Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool file_exists(const std::string& path) {
    return std::filesystem::exists(path);
}

inline int32_t be32(const Bytes& b, size_t at) {
    return int32_t(uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 |
                   uint32_t(b.at(at + 2)) << 8 | uint32_t(b.at(at + 3)));
}

inline int32_t le32(const Bytes& b, size_t at) {
    return int32_t(uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
                   uint32_t(b.at(at + 3)) << 24);
}

inline uint32_t le16(const Bytes& b, size_t at) {
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8;
}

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
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

// Expected file images, assembled independently of the writers.
struct Byte_builder {
    Bytes bytes;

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
    Byte_builder& f64(double value) {
        unsigned char raw[8];
        std::memcpy(raw, &value, 8);
        bytes.insert(bytes.end(), raw, raw + 8);
        return *this;
    }
    Byte_builder& byte(unsigned char value, size_t count = 1) {
        bytes.insert(bytes.end(), count, value);
        return *this;
    }
    Byte_builder& text(const std::string& value) {
        bytes.insert(bytes.end(), value.begin(), value.end());
        return *this;
    }
};
