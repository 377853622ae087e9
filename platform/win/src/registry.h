// The registry's store: a tree of keys under named roots, kept in one file.
// Names are UTF-8, compared ignoring ASCII letter case; a key path is the
// root's name and the key names joined by '\'.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"

namespace ko_win::registry {

struct value {
    std::string name; // as first written; empty: the default value
    DWORD type = REG_SZ;
    std::string data; // REG_SZ: UTF-8 text without terminator; else raw bytes
};

struct key {
    std::string name;
    std::map<std::string, value> values;                 // by lower-case name
    std::map<std::string, std::unique_ptr<key>> subkeys; // by lower-case name
};

// What Windows holds: a key name of 1 to max_key_name characters without
// '\' or NUL, at most max_key_depth levels below its root.
constexpr size_t max_key_name = 255;
constexpr size_t max_key_depth = 512;
bool valid_key_name(const std::string& name);
// Why a key name is none that Windows holds; empty when it is one.
std::string key_name_problem(const std::string& name);

std::string fold(const std::string& name);
std::vector<std::string> split_path(const std::string& path);

// Runs fn on the tree, freshly read when the file changed. A writing run
// holds the file's lock and saves the tree when fn returns true. Answers
// ERROR_SUCCESS; fn is not run and nothing written when the environment
// names no registry file (ERROR_INVALID_NAME for a control character in
// the variable, ERROR_PATH_NOT_FOUND when none is set), the file cannot be
// read back or is no regular file (ERROR_BADDB) or may not be read
// (ERROR_ACCESS_DENIED). A write answers ERROR_ACCESS_DENIED when the file
// is read-only, ERROR_BADDB when something else than a regular file bears
// the name of its lock file ("<file>.lock"), ERROR_NOT_ENOUGH_QUOTA when the
// tree would make a file larger than its reader takes, ERROR_WRITE_FAULT
// when it cannot be written; the file is then as it was. Every refusal is
// told in a sentence (ko_win::file_refusal).
LONG with_tree(bool write, const std::function<bool(key& roots)>& fn);

// Finds a key by path components below the roots; null when missing.
key* find(key& roots, const std::vector<std::string>& path);
// Finds or makes the key of the path (a root's name, then key names); null
// when the path is none that Windows can hold: its first name is no root, a
// name is not valid_key_name or it is deeper than max_key_depth.
key* create(key& roots, const std::vector<std::string>& path, bool& created);

bool read_string(const std::string& key_path, const std::string& value_name, std::string& text);
// Creates the key as needed; false when the file cannot be written or the
// key is none that create makes.
bool write_string(const std::string& key_path, const std::string& value_name,
                  const std::string& text);
// Deletes a key with its subkeys; false when it is missing or cannot be saved.
bool delete_tree(const std::string& key_path);
std::vector<std::string> subkey_names(const std::string& key_path);

} // namespace ko_win::registry
