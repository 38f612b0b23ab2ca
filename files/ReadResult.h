// What every reader of a file, or of a part of one, gives back: the value it
// read, or one sentence for the user that says why there is none. Readers
// pass a refusal up unchanged, so the sentence the user sees is the one the
// lowest reader wrote.
#pragma once

#include <string>
#include <utility>

// Why a read gave nothing, as a sentence for the user that does not name the
// file (the caller does), e.g. "it holds only pixels (a BMP picture), not a
// drawing". It converts to a ReadResult of any kind.
struct Refusal {
    std::string problem;
};

inline Refusal refused(std::string problem) {
    return Refusal{std::move(problem)};
}

template <typename T> class ReadResult {
public:
    ReadResult(T value) : value_(std::move(value)), ok_(true) {}
    ReadResult(Refusal refusal) : problem_(std::move(refusal.problem)) {}

    bool ok() const { return ok_; }
    // What was read; when refused, T's empty value (never a half-read one).
    T& value() { return value_; }
    const T& value() const { return value_; }
    // Empty when ok.
    const std::string& problem() const { return problem_; }
    // The same refusal, for a reader of another kind to pass up.
    Refusal refusal() const { return Refusal{problem_}; }

private:
    T value_{};
    std::string problem_;
    bool ok_ = false;
};
