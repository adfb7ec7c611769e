#pragma once
// Reads a fuzzer's bytes as a stream of small decisions; an exhausted input reads as zeros.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : data_(reinterpret_cast<const char*>(data)), size_(size) {}

    std::uint8_t byte() { return pos_ < size_ ? static_cast<std::uint8_t>(data_[pos_++]) : 0; }
    std::uint32_t u16() { return byte() | (std::uint32_t{byte()} << 8); }
    std::uint32_t u32() { return u16() | (u16() << 16); }
    std::uint64_t u64() { return u32() | (std::uint64_t{u32()} << 32); }
    // A piece of at most `max` bytes, its length taken from one byte.
    std::string_view piece(std::size_t max)
    {
        const std::size_t wanted = byte() % (max + 1);
        const std::size_t n = wanted < size_ - pos_ ? wanted : size_ - pos_;
        const std::string_view out(data_ + pos_, n);
        pos_ += n;
        return out;
    }
    std::string_view rest()
    {
        const std::string_view out(data_ + pos_, size_ - pos_);
        pos_ = size_;
        return out;
    }

private:
    const char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace fuzz

// A broken property is a crash, so the fuzzer keeps the input that shows it.
#define FUZZ_CHECK(condition)                                                               \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (false)
