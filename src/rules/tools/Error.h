#pragma once
// The program's error type. Its text is German and is what the standard error box shows.
#include <stdexcept>
#include <string>

namespace tavorin {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text) : std::runtime_error(text) {}
};

// An error that only aborts the handler that raised it; it is never shown.
class SilentAbort : public Error {
public:
    SilentAbort() : Error("Operation abgebrochen") {}
};

// The reason for a failed file operation, as the system's error number gives it, in German.
std::string FileErrorText(int error);

// The text of the standard error box: a full stop is added when the last character's code is
// above that of ".". Multi-byte UTF-8 characters count as above.
std::string WithFullStop(const std::string& text);

} // namespace tavorin
