// Exceptions and text conversions of our toolkit layer.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The root of the toolkit's exception family. Event dispatch catches it and
// hands it to the application's exception report; handlers catch nothing.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message), message(message) {}
    // The whole message, even past a NUL character that what() would stop at.
    const std::string& Message() const { return message; }

private:
    std::string message;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EZeroDivide : public Exception {
public:
    EZeroDivide() : Exception("Floating point division by zero") {}
};

class EInvalidOp : public Exception {
public:
    EInvalidOp() : Exception("Invalid floating point operation") {}
};

class EOverflow : public Exception {
public:
    EOverflow() : Exception("Floating point overflow") {}
};

// Text to a signed 32-bit integer. Leading spaces (not tabs) are skipped; then
// either an optionally signed decimal number, or a hexadecimal one after "$",
// "x", "X", "0x" or "0X" (no sign, at most eight significant digits, read as
// two's complement). Anything else raises EConvertError naming the whole text.
int32_t StrToInt(const std::string& text);

// Upper-case hexadecimal, zero-padded on the left to at least `digits`; a
// negative value gives the eight digits of its 32-bit two's complement.
std::string IntToHex(int32_t value, int digits);
