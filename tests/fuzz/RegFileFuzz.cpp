// Any bytes as the settings store's file: the parser must neither crash nor accept what it
// cannot write back, and what it writes must read back as the same store.
#include "FuzzCheck.h"
#include "settings/RegFile.h"
#include "tools/TextDecode.h"

#include <cstdlib>
#include <string>

namespace {

using fuzz::CodePoints;
using fuzz::Require;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavorin;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const RegParse parsed = ParseRegFile(bytes);
    Require(parsed.file.has_value() == parsed.error.empty());
    if (!parsed.file)
        return 0;
    const std::string written = WriteRegFile(*parsed.file);
    const RegParse again = ParseRegFile(written);
    Require(again.file.has_value());
    Require(*again.file == *parsed.file);
    Require(WriteRegFile(*again.file) == written);

    for (const RegKey& key : parsed.file->keys) {
        for (const RegItem& item : key.items) {
            if (item.comment)
                continue;
            const RegData value = Interpret(item.data);
            if (value.type == RegType::Dword)
                Require(Interpret(DwordData(value.dword)).dword == value.dword);
            // A text written back reads as the same text.
            if (value.type != RegType::Other && IsValidUtf8(value.text) &&
                value.text.find('\0') == std::string::npos) {
                const RegData copy = Interpret(StringData(value.text));
                Require(copy.type == RegType::String && copy.text == value.text);
            }
        }
    }
    return 0;
}
