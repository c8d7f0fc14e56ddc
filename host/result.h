// A value or an error text. Window queries and changes report failures as the
// host's own text, which commands pass on to the page unchanged.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tl {

template <class T>
class Result {
public:
    static Result ok(T value) { return Result(std::move(value), {}); }
    static Result fail(std::string error) { return Result(std::nullopt, std::move(error)); }

    bool has_value() const { return value_.has_value(); }
    explicit operator bool() const { return has_value(); }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return &*value_; }
    const std::string& error() const { return error_; }

private:
    Result(std::optional<T> v, std::string e) : value_(std::move(v)), error_(std::move(e)) {}
    std::optional<T> value_;
    std::string error_;
};

// Success or an error text, for operations without a value.
class Status {
public:
    static Status ok() { return Status({}); }
    static Status fail(std::string error) { return Status(std::move(error), true); }

    bool has_value() const { return !failed_; }
    explicit operator bool() const { return !failed_; }
    const std::string& error() const { return error_; }

private:
    explicit Status(std::string e, bool failed = false) : error_(std::move(e)), failed_(failed) {}
    std::string error_;
    bool failed_ = false;
};

}  // namespace tl
