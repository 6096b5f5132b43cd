// A file read as the conversion run reads it: whole records until the end
// test, each the pair of channels the field reader gives.
#pragma once

#include "input/field_reader.h"
#include "input/text_input.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// At most `limit` records, so that a reader that stops taking bytes ends
// the test instead of looping.
inline std::vector<FieldReader::Channels> readRecords(const std::string& name,
                                                      std::size_t fetchSize = FETCH_SIZE,
                                                      std::size_t limit = 100000) {
    TextInput input(fetchSize);
    std::vector<FieldReader::Channels> records;
    EXPECT_TRUE(input.open(name)) << name;
    FieldReader reader(input);
    while (!input.atEnd() && records.size() < limit) {
        records.push_back(reader.readChannels());
    }
    input.close();
    return records;
}
