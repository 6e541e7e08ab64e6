#pragma once

#include <string>
#include <typeinfo>

namespace platform {

// The plain name of a C++ type, without namespaces ("platform::Label" -> "Label"). Views and
// controllers use it for their className(), which analytics labels are made from.
std::string classNameOf(const std::type_info& type);

}  // namespace platform
