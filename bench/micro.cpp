// Micro-benchmarks of the hot path: the byte interface of TextInput, field
// splitting, the decimal conversion, the sample encoding and the buffer the
// frames go to, each reported in bytes per second.
//
// The texts are made here, the same on every run: "typical" records like
// "  0.00002268 0.05011866 0.90092739" CR LF, and "hard" ones that use every
// number form (long digit strings, D and E exponents, hexadecimal floating
// forms, &H integers, quotes, commas and tabs).
#include "field_by_field.h"
#include "frame.h"
#include "input/field_reader.h"
#include "input/number_value.h"
#include "input/text_input.h"
#include "sample_buffer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr double RATE = 44100.0;
constexpr int RECORDS = 200000; // a few MB: well past the caches, quick to run

std::string textOf(const char* text, int n) {
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string format(const char* pattern, double value) {
    char text[96];
    return textOf(text, std::snprintf(text, sizeof text, pattern, value));
}

// `pattern` takes the precision from the argument list ("%.*e").
std::string formatDigits(const char* pattern, int precision, double value) {
    char text[96];
    return textOf(text, std::snprintf(text, sizeof text, pattern, precision, value));
}

std::string hexInteger(int value) {
    char text[16];
    return textOf(text, std::snprintf(text, sizeof text, "&H%X", static_cast<unsigned>(value)));
}

struct Signal {
    std::mt19937 random{20240611};
    std::uniform_real_distribution<double> noise{-0.09, 0.09};

    double channel(int i, double tone) {
        const double t = i / RATE;
        const double v = 0.6 * std::sin(6.283185307179586 * tone * t) + noise(random);
        return std::fmax(-1.0, std::fmin(1.0, v));
    }
};

std::string typicalText() {
    Signal signal;
    std::string text;
    for (int i = 0; i < RECORDS; ++i) {
        text += format("  %.8f", i / RATE);
        text += format(" %.8f", signal.channel(i, 440.0));
        text += format(" %.8f\r\n", signal.channel(i, 660.0));
    }
    return text;
}

// One channel value in one of the forms the reader knows, picked by `form`.
std::string hardValue(double v, unsigned form, int digits) {
    switch (form % 7) {
    case 0: // 17 to 25 significant digits
        return formatDigits("%.*f", digits, v);
    case 1:
        return formatDigits("%.*E", digits - 1, v);
    case 2: { // a "D" exponent: the reader takes it for "E"
        std::string s = formatDigits("%.*e", digits - 1, v);
        s[s.find('e')] = (digits & 1) ? 'D' : 'd';
        return s;
    }
    case 3: // hexadecimal floating form
        return format("%.5a", v);
    case 4: {
        std::string quoted(1, '"');
        quoted += format("%.12f", v);
        quoted += '"';
        return quoted;
    }
    case 5:
        return (digits & 1) ? "&H1" : "&H0";
    default:
        return format("%.8f", v);
    }
}

std::string hardText() {
    Signal signal;
    std::mt19937 pick{7};
    static constexpr const char* SEPARATORS[] = {" ", "\t", ",", ", ", "\t,\t", "  "};
    std::string text;
    for (int i = 0; i < RECORDS; ++i) {
        const unsigned form = pick();
        const int digits = 17 + static_cast<int>(pick() % 9);
        text += (form & 8) ? hexInteger(i) : formatDigits("%.*e", digits - 1, i / RATE);
        text += SEPARATORS[pick() % 6];
        text += hardValue(signal.channel(i, 440.0), form, digits);
        text += SEPARATORS[pick() % 6];
        text += hardValue(signal.channel(i, 660.0), form >> 4, digits);
        text += (form & 0x100) ? "\n" : "\r\n";
    }
    return text;
}

// A text on disk for the benchmarks that read through TextInput; removed
// again when the program ends.
class TextFile {
  public:
    TextFile(const std::string& label, const std::string& text) : size_(text.size()) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = std::filesystem::temp_directory_path() /
                ("sampleconv-micro-" + label + "-" + std::to_string(stamp) + ".txt");
        std::ofstream(path_, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    std::string name() const { return path_.string(); }
    std::size_t size() const { return size_; }

  private:
    std::filesystem::path path_;
    std::size_t size_;
};

// The fields of `file` that take the decimal conversion.
std::vector<FieldText> floatingFields(const TextFile& file) {
    std::vector<FieldText> fields;
    TextInput input;
    if (!input.open(file.name())) return fields;
    FieldByField reader(input);
    while (!input.atEnd()) {
        const FieldText& field = reader.next();
        if (field.isFloating) fields.push_back(field);
    }
    input.close();
    return fields;
}

void readBytes(benchmark::State& state, const TextFile& file) {
    for (auto _ : state) {
        TextInput input;
        input.open(file.name());
        long sum = 0;
        for (int byte = input.readByte(); byte != INPUT_END; byte = input.readByte())
            sum += byte;
        benchmark::DoNotOptimize(sum);
        input.close();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}

void splitFields(benchmark::State& state, const TextFile& file) {
    for (auto _ : state) {
        TextInput input;
        input.open(file.name());
        FieldByField reader(input);
        std::size_t stored = 0;
        while (!input.atEnd()) {
            stored += reader.next().length;
        }
        benchmark::DoNotOptimize(stored);
        input.close();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}

// The whole record loop of a run, up to the buffer that would be written.
void convertRecords(benchmark::State& state, const TextFile& file) {
    for (auto _ : state) {
        TextInput input;
        input.open(file.name());
        FieldReader reader(input);
        SampleBuffer buffer;
        while (!input.atEnd()) {
            const FieldReader::Channels channels = reader.readChannels();
            buffer.append(encodeFrame(channels.first, channels.second));
        }
        benchmark::DoNotOptimize(buffer.data());
        input.close();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}

void convertDecimals(benchmark::State& state, const std::vector<FieldText>& fields) {
    std::size_t bytes = 0;
    for (const FieldText& field : fields)
        bytes += field.length;
    for (auto _ : state) {
        double sum = 0;
        for (const FieldText& field : fields)
            sum += decimalValue(field);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(fields.size()));
}

void encodeChannels(benchmark::State& state, const std::vector<float>& values) {
    for (auto _ : state) {
        int sum = 0;
        for (float value : values)
            sum += encodeChannel(value);
        benchmark::DoNotOptimize(sum);
    }
    // Counted as the bytes of the values taken in.
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(values.size() * sizeof(float)));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(values.size()));
}

void appendFrames(benchmark::State& state) {
    const Frame frame{1, 2, 3, 4};
    for (auto _ : state) {
        SampleBuffer buffer;
        for (int i = 0; i < RECORDS * 10; ++i)
            buffer.append(frame);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * RECORDS * 10 * 4);
}

// As a channel takes them: in single precision.
void convertSingles(benchmark::State& state, const std::vector<FieldText>& fields) {
    for (auto _ : state) {
        float sum = 0;
        for (const FieldText& field : fields)
            sum += numberValue<float>(field);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(fields.size()));
}

std::vector<float> channelValues() {
    std::mt19937 random{3};
    // Mostly in range, with the ends and a few values outside.
    std::uniform_real_distribution<float> value{-1.05f, 1.05f};
    std::vector<float> values(1 << 20);
    for (float& v : values)
        v = value(random);
    return values;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const TextFile typical("typical", typicalText());
    const TextFile hard("hard", hardText());
    const std::vector<FieldText> typicalDecimals = floatingFields(typical);
    const std::vector<FieldText> hardDecimals = floatingFields(hard);
    const std::vector<float> values = channelValues();

    // The arguments are taken by reference: the texts outlive every run.
    const auto add = [](const std::string& name, auto run, const auto& argument) {
        benchmark::RegisterBenchmark(
            name.c_str(), [run, &argument](benchmark::State& state) { run(state, argument); });
    };
    for (const auto& [label, file] : {std::pair{"typical", &typical}, std::pair{"hard", &hard}}) {
        const std::string suffix = std::string("/") + label;
        add("TextInput::readByte" + suffix, readBytes, *file);
        add("FieldByField::next" + suffix, splitFields, *file);
        add("recordLoop" + suffix, convertRecords, *file);
    }
    add("decimalValue/typical", convertDecimals, typicalDecimals);
    add("decimalValue/hard", convertDecimals, hardDecimals);
    add("numberValue<float>/hard", convertSingles, hardDecimals);
    add("encodeChannel", encodeChannels, values);
    benchmark::RegisterBenchmark("SampleBuffer::append", appendFrames);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
