/*
 * Answers the check's questions about a Linux system from /proc and the PATH search in FindOnPath;
 * no state is kept, and an argc of 0 gives an empty argument list.
 */
#include "Program.h"

#include "tools/Shell.h"

#include <filesystem>
#include <system_error>

namespace tavorin::check {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string ProgramDir() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("./") : exe.parent_path().native() + "/";
}

std::string FindProgram(const std::string& name) {
    return FindOnPath(name);
}

} // namespace tavorin::check
