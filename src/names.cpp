#include "names.h"

std::string makeInputName(const std::vector<std::string>& arguments) {
    std::string joined;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i != 0) joined += ' ';
        joined += arguments[i];
    }
    // Only the space is trimmed; tabs and other bytes stay part of the name.
    const std::size_t last = joined.find_last_not_of(' ');
    if (last == std::string::npos) return {};
    joined.erase(last + 1);
    joined.erase(0, joined.find_first_not_of(' '));
    return joined;
}

std::string makeOutputName(std::string_view inputName) {
    // The first full stop counts, even inside a directory part.
    std::string name(inputName.substr(0, inputName.find('.')));
    name += ".dat";
    return name;
}
