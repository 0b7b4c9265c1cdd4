// Any bytes as a text: the toolkit's conversion and the oracle must agree in
// value, and a text that is no integer must raise the conversion error
// naming the whole text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/StrToIntOracle.h"
#include "toolkit/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int32_t> expected = strtoint_oracle::Oracle(text);
    try {
        const int32_t value = StrToInt(text);
        if (expected && value == *expected) return 0;
        std::fprintf(stderr, "converted to %d, the oracle says %s\n", value,
                     expected ? std::to_string(*expected).c_str() : "not an integer");
    } catch (const EConvertError& error) {
        if (!expected && error.Message() == "'" + text + "' is not a valid integer value") return 0;
        std::fprintf(stderr, "raised \"%s\", the oracle says %s\n", error.Message().c_str(),
                     expected ? std::to_string(*expected).c_str() : "not an integer");
    }
    std::abort();
}
