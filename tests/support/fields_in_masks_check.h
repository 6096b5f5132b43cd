// The fields that the reader finds in the masks of one classification, held
// against three scans in a row over the same bytes in place, by each kernel
// the processor runs and for the masks of each size: for the tests and the
// fuzzers.
#pragma once

#include "input/byte_sources.h"
#include "input/field_scanner.h"
#include "input/field_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>

namespace fields_in_masks_check {

#if SAMPLECONV_AVX2_KERNELS
// The fields in the Masks of the bytes classified with the AVX2 kernel.
template <typename Masks, std::size_t COUNT>
[[SAMPLECONV_AVX2_TARGET]] std::size_t fieldsInMasksAvx2(const unsigned char* bytes,
                                                         std::array<FieldInMasks, COUNT>& fields,
                                                         bool& lastPutBack) {
    return fieldsInMasks(bytes, classifyAvx2<Masks>(bytes), fields, lastPutBack);
}
#endif

// The bytes a check reads from where it begins.
inline constexpr std::size_t CHECKED_SIZE = 2 * WidestByteClassMasks::SIZE;

// What three scans in a row over the bytes in place read: each field, where
// its text began, the most bytes one scan read, and the bytes taken, the
// last put back or not; or that the bytes ran out first.
struct ScannedInPlace {
    std::array<FieldText, 3> fields;
    std::array<FieldEnd, 3> ends{};
    std::array<std::size_t, 3> begins{};
    std::size_t widestScan = 0;
    std::size_t taken = 0;
    bool lastPutBack = false;
    bool ranOut = false;
};

inline ScannedInPlace scanThreeInPlace(const unsigned char* bytes, std::size_t size) {
    ScannedInPlace scanned;
    std::size_t at = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        BytesInPlace source({bytes + at, size - at});
        scanned.ends[i] = scanField(source, scanned.fields[i]);
        if (scanned.ends[i] == FieldEnd::RAN_OUT) {
            scanned.ranOut = true;
            return scanned;
        }
        scanned.begins[i] = static_cast<std::size_t>(source.textBegin() - bytes);
        scanned.lastPutBack = source.lastPutBack();
        scanned.widestScan = std::max(scanned.widestScan, source.taken());
        at += source.taken() - (scanned.lastPutBack ? 1 : 0);
    }
    scanned.taken = at + (scanned.lastPutBack ? 1 : 0);
    return scanned;
}

// Whether the AVX2 kernel, where it is built in and the processor runs it,
// finds what the plain one found: `taken` bytes, and `fields` where it took
// any.
template <typename Masks>
bool avx2FindsTheSame(const unsigned char* bytes, std::size_t taken,
                      const std::array<FieldInMasks, 3>& fields, bool lastPutBack) {
#if SAMPLECONV_AVX2_KERNELS
    if (!runsAvx2Kernels()) return true;
    std::array<FieldInMasks, 3> wide;
    bool widePutBack = false;
    if (fieldsInMasksAvx2<Masks>(bytes, wide, widePutBack) != taken) return false;
    if (taken == 0) return true;
    for (std::size_t i = 0; i < 3; ++i)
        if (wide[i].begin != fields[i].begin || wide[i].length != fields[i].length ||
            wide[i].end != fields[i].end)
            return false;
    return widePutBack == lastPutBack;
#else
    (void)bytes, (void)taken, (void)fields, (void)lastPutBack;
    return true;
#endif
}

struct Outcome {
    bool found = false;   // the masks took the fields
    std::string mismatch; // empty when masks and scans agree
};

// The fields of the CHECKED_SIZE bytes at `bytes` found in their Masks and
// by three scans. Where the masks take the fields, they must be the scanned
// ones, byte for byte, as each kernel stores them; where they leave them to
// the scanner, it must be for a reason: the scans read past the classified
// bytes, or one read more than a window of the masks holds, or they met a
// byte that the masks leave to them.
template <typename Masks = ByteClassMasks> Outcome check(const unsigned char* bytes) {
    std::array<FieldInMasks, 3> inMasks;
    bool lastPutBack = false;
    const std::size_t taken = fieldsInMasks(bytes, classify<Masks>(bytes), inMasks, lastPutBack);
    const ScannedInPlace scanned = scanThreeInPlace(bytes, CHECKED_SIZE);
    Outcome outcome;
    if (!avx2FindsTheSame<Masks>(bytes, taken, inMasks, lastPutBack)) {
        outcome.mismatch = "the AVX2 kernel finds other fields";
        return outcome;
    }
    if (taken == 0) {
        bool leaves =
            scanned.ranOut || scanned.taken > Masks::SIZE || scanned.widestScan > MASK_WINDOW_SIZE;
        for (std::size_t at = 0; at < scanned.taken && !leaves; ++at)
            leaves = field_scanner_detail::leavesMasks(field_scanner_detail::classOf(bytes[at]));
        if (!leaves) outcome.mismatch = "left to the scanner without a reason";
        return outcome;
    }
    outcome.found = true;
    if (scanned.ranOut) {
        outcome.mismatch = "taken where the scans ran out";
        return outcome;
    }
    if (taken != scanned.taken || lastPutBack != scanned.lastPutBack) {
        outcome.mismatch = "bytes taken: " + std::to_string(taken) + " for " +
                           std::to_string(scanned.taken) + (lastPutBack ? ", put back" : "");
        return outcome;
    }
    const auto sameText = [](const FieldText& stored, const FieldText& expected) {
        return stored.length == expected.length &&
               std::memcmp(stored.text, expected.text, expected.length + 1) == 0 &&
               stored.isFloating == expected.isFloating;
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const FieldText& expected = scanned.fields[i];
        FieldText stored;
        storeFieldInMasks(bytes, inMasks[i], stored);
        if (inMasks[i].begin != scanned.begins[i] || inMasks[i].end != scanned.ends[i] ||
            !sameText(stored, expected)) {
            outcome.mismatch = "field " + std::to_string(i) + " differs";
            return outcome;
        }
#if SAMPLECONV_AVX2_KERNELS
        if (runsAvx2Kernels()) {
            FieldText wide;
            storeFieldInMasks<PlainRunStepsAvx2>(bytes, inMasks[i], wide);
            if (!sameText(wide, expected)) {
                outcome.mismatch = "field " + std::to_string(i) + " stored otherwise with AVX2";
                return outcome;
            }
        }
#endif
    }
    return outcome;
}

} // namespace fields_in_masks_check
