/*
 * Reads whole files, replaces them through a temporary file and appends lines, using plain POSIX
 * calls. Write and WritePrivate differ only in the mode they give WriteWithMode, which shares
 * WriteAll and Fail with AppendLine. Fail reads errno, so no call that could change it may come in
 * between.
 */
#include "backend/SecureFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backend/Random.h"

namespace Backend::SecureFile {

namespace {

bool Fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

bool WriteAll(int fd, std::string_view data)
{
    size_t done = 0;
    while (done < data.size()) {
        // write may take only part of the data, so the loop goes on from the count done; an
        // interrupted call is simply repeated.
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteWithMode(const std::string& path, std::string_view data, mode_t mode, std::string* error)
{
    // A random name with O_EXCL never opens an existing file, and keeping it beside the target
    // lets rename swap it in one step.
    const std::string temporary = path + ".tmp-" + Random::Hex(6);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return Fail(error, "cannot create " + temporary);
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    // close stands on the left so that the descriptor is released even after a failed write.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // The message is built before unlink, which could change errno.
        bool failed = Fail(error, "cannot write " + path);
        ::unlink(temporary.c_str());
        return failed;
    }
    return true;
}

} // namespace

std::optional<std::string> Read(const std::string& path, size_t maxBytes)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string data;
    char buffer[16384];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // The error test comes first, as a negative n must not be cast to size_t; a file of
        // exactly maxBytes still passes.
        if (n < 0 || data.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

bool Write(const std::string& path, std::string_view data, std::string* error)
{
    return WriteWithMode(path, data, 0644, error);
}

bool WritePrivate(const std::string& path, std::string_view data, std::string* error)
{
    return WriteWithMode(path, data, 0600, error);
}

bool AppendLine(const std::string& path, std::string_view line, std::string* error)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return Fail(error, "cannot open " + path);
    std::string text(line);
    text += '\n';
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    return ok || Fail(error, "cannot append to " + path);
}

} // namespace Backend::SecureFile
