// Reading a secret (the broker password) from a file the user names.
#pragma once

#include <string>
#include <system_error>

namespace celdara {

// The first line of the regular file at `path`, without its line end ("\n" or "\r\n"); at
// most the first 4096 bytes are read. A path that is not a regular file (a FIFO, a device)
// gives std::errc::invalid_argument, so that the program never waits on one.
std::error_code ReadFirstLine(const std::string& path, std::string& line);

} // namespace celdara
