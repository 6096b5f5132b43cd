// The input and output names, built from the arguments as byte strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The arguments joined by single spaces, trimmed of spaces at both ends.
std::string makeInputName(const std::vector<std::string>& arguments);
// The input name cut before its first "." and extended by ".dat".
std::string makeOutputName(std::string_view inputName);
// Where that "." lies in a directory part of the input name, before its last
// "/" or "\": that part, from just after the separator before it (or from
// the start) up to and with the separator after it; empty otherwise.
std::string_view directoryPartCut(std::string_view inputName);
