// Any bytes as the settings store's file: the parser must neither crash nor accept what it
// cannot write back, and what it writes (UTF-8, whatever the input's form) must read back as
// the same store with the same values and comments.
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
    // Reading one key checks the text alike and keeps that key's items as the whole read does.
    const RegKeyParse none = ParseRegKey(bytes, {});
    Require(none.ok == parsed.file.has_value() && none.error == parsed.error && !none.key);
    if (!parsed.file)
        return 0;
    for (const RegKey& key : parsed.file->keys) {
        const RegKeyParse one = ParseRegKey(bytes, key.path);
        Require(one.ok && one.key && *one.key == key);
    }
    const std::string written = WriteRegFile(*parsed.file);
    const RegParse again = ParseRegFile(written);
    Require(again.file.has_value());
    Require(*again.file == *parsed.file);
    Require(WriteRegFile(*again.file) == written);

    // Every value read from the input is found again, by its name, with the same data, in
    // what was written; so is every comment.
    for (const RegKey& key : parsed.file->keys) {
        const RegKey* copy = again.file->FindKey(key.path);
        Require(copy != nullptr);
        for (const RegItem& item : key.items) {
            if (item.comment) {
                Require(written.find(item.data) != std::string::npos);
                continue;
            }
            const RegItem* value = FindValue(*copy, item.name);
            Require(value != nullptr && value->data == item.data && value->note == item.note);
            const RegData a = Interpret(item.data);
            const RegData b = Interpret(value->data);
            Require(a.type == b.type && a.text == b.text && a.dword == b.dword && a.size == b.size);
        }
    }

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
