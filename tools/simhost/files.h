// Whether two names on the command line are one file, however spelled.
#pragma once
#include <string>

namespace runner {

// True when both names open the same file (its volume and file index), as a
// relative and a full path, another case, a short name or a link would.
bool SameFile(const std::wstring& first, const std::wstring& second);

}  // namespace runner
