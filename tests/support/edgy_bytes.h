// Bytes chosen to sit at the digit edges, for the wide steps that are held
// against their plain byte by byte statements.
#pragma once

#include <array>
#include <random>

// Digits mostly, and the bytes next to them in the code table.
inline std::array<unsigned char, 16> edgyBytes(std::mt19937& random) {
    static constexpr unsigned char NEIGHBOURS[] = {'/',  ':',  0x00, 0x0D, 0x0A, 0x80,
                                                   0xB0, 0xB9, 0xFF, '.',  '-',  ' ',
                                                   0x89, 0x8A, 'D',  'd',  'e',  0xA9};
    std::array<unsigned char, 16> bytes{};
    for (unsigned char& byte : bytes) {
        const unsigned pick = random() % 16;
        byte = pick < 10 ? static_cast<unsigned char>('0' + pick)
                         : NEIGHBOURS[random() % sizeof NEIGHBOURS];
    }
    return bytes;
}
