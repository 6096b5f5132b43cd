#include "names.h"

namespace {

// The first full stop counts, even inside a directory part.
std::size_t cutPosition(std::string_view inputName) {
    return inputName.find('.');
}

} // namespace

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
    std::string name(inputName.substr(0, cutPosition(inputName)));
    name += ".dat";
    return name;
}

std::string_view directoryPartCut(std::string_view inputName) {
    // Both separate directories wherever a name is opened.
    constexpr std::string_view SEPARATORS = "/\\";
    const std::size_t stop = cutPosition(inputName);
    const std::size_t lastSeparator = inputName.find_last_of(SEPARATORS);
    if (stop == std::string_view::npos || lastSeparator == std::string_view::npos ||
        lastSeparator < stop)
        return {};
    const std::size_t before =
        stop == 0 ? std::string_view::npos : inputName.find_last_of(SEPARATORS, stop - 1);
    const std::size_t begin = before == std::string_view::npos ? 0 : before + 1;
    const std::size_t after = inputName.find_first_of(SEPARATORS, stop);
    return inputName.substr(begin, after + 1 - begin);
}
