#include "net/SecretFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace celdara {

namespace {

constexpr std::size_t kSecretLimit = 4096;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// Up to kSecretLimit bytes, or what there is before the end of the file.
std::error_code ReadBounded(int fd, std::string& bytes) {
    char buffer[kSecretLimit];
    while (bytes.size() < kSecretLimit) {
        const ssize_t n = ::read(fd, buffer, kSecretLimit - bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LastError();
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return {};
}

} // namespace

std::error_code ReadFirstLine(const std::string& path, std::string& line) {
    line.clear();
    // Non-blocking, so that opening a FIFO without a writer does not wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return LastError();
    struct stat info {};
    std::error_code error;
    if (::fstat(fd, &info) != 0)
        error = LastError();
    else if (!S_ISREG(info.st_mode))
        error = std::make_error_code(std::errc::invalid_argument);
    else
        error = ReadBounded(fd, line);
    ::close(fd);
    if (error)
        return error;
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return {};
}

} // namespace celdara
