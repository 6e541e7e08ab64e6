/*
 * Turns a type_info into a readable type name: demangles it through the C++ ABI, falling back to
 * the raw name, then drops namespace qualifiers.
 */
#include "platform/ui/ClassName.h"

#include <cxxabi.h>

#include <cstdlib>

namespace platform {

std::string classNameOf(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    const std::size_t templateStart = name.find('<');
    // Only scopes before any template arguments go: "platform::Box<std::string>" gives
    // "Box<std::string>".
    const std::size_t lastScope = name.rfind("::", templateStart);
    return lastScope == std::string::npos ? name : name.substr(lastScope + 2);
}

}  // namespace platform
