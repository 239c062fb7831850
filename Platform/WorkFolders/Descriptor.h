#pragma once

// An open file descriptor, closed when it goes out of scope.

#include <cerrno>
#include <unistd.h>

namespace kbl::files {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now; answers close(2)'s errno, or 0.
    int close()
    {
        int error = 0;
        if (m_fd >= 0 && ::close(m_fd) != 0)
            error = errno;
        m_fd = -1;
        return error;
    }
    void reset() { close(); }

private:
    int m_fd;
};

} // namespace kbl::files
